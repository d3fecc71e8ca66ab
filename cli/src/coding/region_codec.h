// The coding of one region held in memory (cli/FORMAT.md "The code"): n slices of s bytes,
// codeword c taking byte (c + rho_i) mod s of slice i. Encoding computes the parity slices;
// decoding repairs erased symbols (whole slices, or the damaged sectors of slices: rebuilt
// from the others, many codewords per library call) and unlocated errors (per codeword). Columns are split between the workers of a pool.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "format/codec.h"
#include "coding/erasure_bands.h"
#include "platform/worker_pool.h"

namespace ruxrs {

class RegionCodec;
struct EncodeWorker;

// The encoding of one region block of columns by block, so that its blocks can be handed
// out among other work of a pool: blocks() of them, each coded by any worker once, in any
// order; the parity slices are complete when all are. The slices (the array too) must
// outlive it.
class RegionEncoding {
public:
    RegionEncoding(const RegionCodec& codec, uint8_t* const* slices, uint32_t s, unsigned workers);
    ~RegionEncoding();
    RegionEncoding(const RegionEncoding&) = delete;
    RegionEncoding& operator=(const RegionEncoding&) = delete;
    size_t blocks() const { return blocks_; }
    // worker: 0 ... workers - 1, one block at a time each.
    void encodeBlock(size_t block, unsigned worker);

private:
    const RegionCodec& codec_;
    uint8_t* const* slices_;
    uint32_t s_;
    std::vector<uint32_t> rho_;
    size_t blocks_ = 0;
    uint32_t width_ = 0;
    std::vector<std::unique_ptr<EncodeWorker>> workers_;
};

struct RegionDecodeResult {
    uint64_t columns = 0;            // s
    uint64_t columnsCorrected = 0;   // columns some symbol of which was changed
    uint64_t symbolsCorrected = 0;   // bytes changed, erased slices' included
    uint64_t columnsUnrepaired = 0;  // columns left as received: beyond the code's reach
    uint64_t mostErased = 0;         // the most slices erased in one column
    // Per slice: whether some of its bytes were changed; whether some lie in a column
    // left unrepaired.
    std::vector<bool> sliceChanged, sliceUnrepaired;
};

class RegionCodec {
public:
    // RS(n, k) over GF(2^8) with the format's field and root (format.h). Only read after
    // construction: one codec serves every worker.
    RegionCodec(int n, int k);
    int n() const { return n_; }
    int k() const { return k_; }

    // slices: n pointers to s bytes each (data slices 0 ... k-1 padded with zeros to s);
    // writes parity slices k ... n-1.
    void encode(uint8_t* const* slices, uint32_t s, WorkerPool& pool) const;

    // Repairs slices in place. erased: the positions (0 ... n-1, each once, any number) of
    // slices known to be damaged or missing; their bytes are still used as received values
    // when a column has to be decoded for errors. A column is accepted only as a codeword:
    // the decoders' success is one; a column the code cannot repair keeps its bytes.
    RegionDecodeResult decode(uint8_t* const* slices, uint32_t s, const std::vector<int>& erased,
                              DecoderKind kind, WorkerPool& pool) const;
    // The same where the slices not listed are known to be intact (their hashes matched): a
    // column decoding that would change one of them is refused as a miscorrection.
    RegionDecodeResult decodeOthersIntact(uint8_t* const* slices, uint32_t s, const std::vector<int>& erased,
                                          DecoderKind kind, WorkerPool& pool) const;
    // The same with the damage known by byte ranges of the slices: each column is erased in
    // the slices whose damaged ranges hold its byte, and bands of columns with the same
    // erasures are rebuilt together.
    RegionDecodeResult decodeOthersIntact(uint8_t* const* slices, uint32_t s, const DamageMap& damage,
                                          DecoderKind kind, WorkerPool& pool) const;

    // Whether every column of the damage is rebuilt from the others: no column has more
    // slices erased than there are parity slices.
    bool withinReach(const DamageMap& damage, uint32_t s) const;

private:
    friend class RegionEncoding;
    RegionDecodeResult decodeRegion(uint8_t* const* slices, uint32_t s, const DamageMap& damage,
                                    DecoderKind kind, WorkerPool& pool, bool othersIntact) const;
    // The code a rebuild of e erased slices solves with. Where the other slices are known
    // intact, RS(n, n - e) with the same root: its e checks are the first e of this code's,
    // which give the erased bytes the same unique values at e / (n - k) of the work, the
    // checks left to tell damaged columns having nothing to tell.
    const RuxsRSDecodeContext_8u* rebuildCode(int32_t e, bool othersIntact) const;

    int n_, k_;
    Field field_;
    Code code_;
    std::vector<std::unique_ptr<LibraryBlock>> firstChecks_;  // RS(n, n - e), e = 1 ... n - k - 1
    // Work-buffer sizes of the shard calls, from the library's size queries.
    int32_t encodeShardsBuffer_ = 0, checkShardsBuffer_ = 0, rebuildShardsBuffer_ = 0;
};

}  // namespace ruxrs
