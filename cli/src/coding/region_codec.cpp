// Coding a region block by block. Encoding hands each shard call a block of columns of
// every slice in place (slice i's bytes read from (c + rho_i) mod s on) wherever they lie
// in one run, and gathers only the few rows that wrap past their slice's end into spare
// rows: the calls stay wide, so each builds its product tables for many columns.
// Decoding has each worker gather a block of columns of every slice into its own n x C
// buffer (in at most two runs per slice), code it with one shard call and write back only
// what changed; it cuts the columns first into bands over which the same slices are erased
// (erasure_bands.h), then each band into blocks, each coded with its band's erasure list.
#include "coding/region_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "format/format.h"

namespace ruxrs {

namespace {

// Encoding blocks are a whole number of kUnit columns wide.
constexpr uint32_t kUnit = 64;
// Columns per decoding shard call. Most rows are read in place, so a block's own memory is
// only the few rows that wrap or are rebuilt.
constexpr uint32_t kBlock = 4096;

// Where slice i's bytes for columns [c0, c0 + count) lie: one run from `at`, then, past
// the slice's end, a second from byte 0.
struct Runs {
    uint32_t at, first, second;
};
inline Runs runsOf(uint32_t s, uint32_t rho, uint32_t c0, uint32_t count) {
    uint32_t at = c0 + rho;
    if (at >= s) at -= s;
    const uint32_t first = std::min(count, s - at);
    return {at, first, count - first};
}

inline void gatherRow(const uint8_t* slice, uint32_t s, uint32_t rho, uint32_t c0,
                      uint32_t count, uint8_t* out) {
    const Runs r = runsOf(s, rho, c0, count);
    std::memcpy(out, slice + r.at, r.first);
    if (r.second != 0) std::memcpy(out + r.first, slice, r.second);
}

inline void scatterRow(const uint8_t* in, uint32_t s, uint32_t rho, uint32_t c0, uint32_t count,
                       uint8_t* slice) {
    const Runs r = runsOf(s, rho, c0, count);
    std::memcpy(slice + r.at, in, r.first);
    if (r.second != 0) std::memcpy(slice, in + r.first, r.second);
}

// Bytes where a and b differ; marks each such column in changed. No branch per byte.
inline uint64_t diffRun(const uint8_t* a, const uint8_t* b, uint32_t count, uint8_t* changed) {
    uint32_t d = 0;
    for (uint32_t j = 0; j < count; ++j) {
        const uint8_t x = static_cast<uint8_t>(a[j] != b[j]);
        changed[j] = static_cast<uint8_t>(changed[j] | x);
        d += x;
    }
    return d;
}

// Compares the block's row (the final values) with slice i's bytes, marks the columns that
// differ, writes the row back and returns the number of bytes changed.
uint64_t writeBackRow(const uint8_t* row, uint32_t s, uint32_t rho, uint32_t c0, uint32_t count,
                      uint8_t* slice, uint8_t* changed) {
    const Runs r = runsOf(s, rho, c0, count);
    uint64_t d = diffRun(row, slice + r.at, r.first, changed);
    if (r.second != 0) d += diffRun(row + r.first, slice, r.second, changed + r.first);
    if (d != 0) scatterRow(row, s, rho, c0, count, slice);
    return d;
}

std::unique_ptr<uint8_t[]> bytes(size_t count) {
    return std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(count, 1));
}

struct DecodePlan;
struct BandPlan;

// One worker's memory for one call, allocated by the worker itself at its first piece.
struct Worker {
    Worker(const Code& code, int n, size_t workBytes)
        : scratch(code.makeScratch()),
          work(bytes(workBytes)),
          rows(static_cast<size_t>(n)),
          rowChanged(static_cast<size_t>(n), 0) {}
    Scratch scratch;
    std::unique_ptr<uint8_t[]> work;   // the shard calls' work buffer
    std::vector<uint8_t> spare;        // rows of kBlock columns: those not in place
    std::vector<uint8_t> kept;         // the rebuilt rows as received, kBlock columns each
    std::vector<uint8_t*> rows;
    uint8_t badMap[kBlock / 8];
    uint8_t changed[kBlock];  // per column of the block: some byte changed
    // Totals of this worker's pieces.
    uint64_t columnsCorrected = 0, symbolsCorrected = 0, columnsUnrepaired = 0;
    std::vector<uint8_t> rowChanged;

    // The rows of columns [c0, c0 + count): a slice's bytes in place where they lie in one
    // run and are only read; gathered into the block where they wrap. The rows a rebuild
    // writes are the block's, their received bytes kept aside, one row each in kept.
    void placeRows(uint8_t* const* slices, uint32_t s, const DecodePlan& p, const BandPlan& b, uint32_t c0,
                   uint32_t count);
};

std::vector<uint32_t> rotations(uint32_t s, int n) {
    const uint32_t step = rotationStep(s);
    std::vector<uint32_t> rho(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) rho[static_cast<size_t>(i)] = rotationOf(s, step, i);
    return rho;
}

// What a decoding call knows before it starts, the same for every block.
struct DecodePlan {
    size_t n = 0;
    bool othersIntact = false;      // the slices not erased are known intact
    DecoderKind kind = DecoderKind::BerlekampMassey;
    std::vector<uint32_t> rho;      // per slice
};

// What one band of columns decodes with: its erasures.
struct BandPlan {
    int32_t e = 0;                  // erasures handed to the library (none past its reach)
    bool rebuild = false;           // the erased slices are rebuilt
    std::vector<uint8_t> isErased;  // per slice
    std::vector<int32_t> list;      // the erased positions
    const RuxsRSDecodeContext_8u* rebuildCode = nullptr;  // the code the rebuild solves with
    const int32_t* eList() const { return e > 0 ? list.data() : nullptr; }
};

// Within the rebuild's reach a band's erased slices are rebuilt, and the per-codeword decoder
// gets the same list; past it, its columns are decoded for errors only, so that the erased
// slices' bytes are but received values like the others.
BandPlan bandPlan(const Band& band, size_t n, int parity) {
    BandPlan b;
    b.isErased.assign(n, 0);
    for (int32_t i : band.erased) b.isErased[static_cast<size_t>(i)] = 1;
    b.list = band.erased;
    b.rebuild = static_cast<int>(b.list.size()) <= parity;
    b.e = b.rebuild ? static_cast<int32_t>(b.list.size()) : 0;
    return b;
}

// A piece of a band, at most kBlock columns: what one worker codes at a time.
struct Piece {
    uint32_t c0, count;
    size_t band;
};

// The pieces of the bands that need decoding: where the slices not erased are known intact,
// a band without erasures holds their bytes alone, codewords as they are.
std::vector<Piece> piecesOf(const std::vector<Band>& bands, bool othersIntact) {
    std::vector<Piece> pieces;
    for (size_t b = 0; b < bands.size(); ++b)
        for (uint32_t c = 0; c < bands[b].count && !(othersIntact && bands[b].erased.empty()); c += kBlock)
            pieces.push_back({bands[b].first + c, std::min(kBlock, bands[b].count - c), b});
    return pieces;
}

void Worker::placeRows(uint8_t* const* slices, uint32_t s, const DecodePlan& p, const BandPlan& b, uint32_t c0,
                       uint32_t count) {
    const auto rebuilt = [&](size_t i) { return b.rebuild && b.isErased[i] != 0; };
    size_t spareRows = 0;
    for (size_t i = 0; i < p.n; ++i)
        if (rebuilt(i) || runsOf(s, p.rho[i], c0, count).second != 0) ++spareRows;
    if (spare.size() < spareRows * kBlock) spare.resize(spareRows * kBlock);
    if (kept.size() < static_cast<size_t>(b.e) * kBlock) kept.resize(static_cast<size_t>(b.e) * kBlock);
    uint8_t* next = spare.data();
    for (size_t i = 0; i < p.n; ++i) {
        const Runs r = runsOf(s, p.rho[i], c0, count);
        if (!rebuilt(i) && r.second == 0) {
            rows[i] = slices[i] + r.at;
            continue;
        }
        rows[i] = next;
        next += kBlock;
        if (!rebuilt(i)) gatherRow(slices[i], s, p.rho[i], c0, count, rows[i]);
    }
    for (int32_t a = 0; a < b.e; ++a) {
        const auto i = static_cast<size_t>(b.list[static_cast<size_t>(a)]);
        gatherRow(slices[i], s, p.rho[i], c0, count, kept.data() + static_cast<size_t>(a) * kBlock);
    }
}

// Decodes column j of the block, not a codeword as received, one codeword at a time: with
// the erasures first, then for errors alone. Writes the changed symbols of the slices that
// are not erased-and-rebuilt straight back; those are written back row by row afterwards.
void decodeColumn(const Code& code, const DecodePlan& p, const BandPlan& b, Worker& w, uint8_t* const* slices,
                  uint32_t s, uint32_t c0, uint32_t j) {
    uint8_t* const* rows = w.rows.data();
    const size_t n = p.n;
    uint8_t original[256];
    for (size_t i = 0; i < n; ++i) original[i] = rows[i][j];
    for (int32_t a = 0; a < b.e; ++a)
        original[static_cast<size_t>(b.list[static_cast<size_t>(a)])] = w.kept[static_cast<size_t>(a) * kBlock + j];
    std::vector<uint8_t>& received = w.scratch.received;
    const std::vector<uint8_t>& codeword = w.scratch.codeword;
    WordResult r{false, 0};
    if (b.e > 0) {
        std::copy_n(original, n, received.data());
        r = code.decode(p.kind, b.eList(), b.e, w.scratch);
    }
    if (!r.repaired || r.corrected == 0) {
        std::copy_n(original, n, received.data());
        r = code.decode(p.kind, w.scratch);
    }
    // The column was not a codeword: an unchanged success is no repair.
    bool repaired = r.repaired && r.corrected != 0;
    // Slices known to be intact never change: a decoding that changes one is a
    // miscorrection of a column beyond the code's reach.
    if (repaired && p.othersIntact)
        for (size_t i = 0; i < n; ++i)
            if (b.isErased[i] == 0 && codeword[i] != original[i]) repaired = false;
    const uint8_t* result = repaired ? codeword.data() : original;
    if (!repaired) ++w.columnsUnrepaired;
    uint8_t columnChanged = 0;
    for (size_t i = 0; i < n; ++i) {
        rows[i][j] = result[i];
        if (b.isErased[i] != 0 && b.rebuild) continue;  // written back by rows
        const uint8_t x = static_cast<uint8_t>(result[i] != original[i]);
        if (x != 0) {
            uint32_t at = j + c0 + p.rho[i];
            if (at >= s) at -= s;
            slices[i][at] = result[i];
            w.rowChanged[i] = 1;
            ++w.symbolsCorrected;
        }
        columnChanged |= x;
    }
    w.changed[j] |= columnChanged;
}

// Decodes the columns [c0, c0 + count): gathers them, rebuilds the erased rows with one
// shard call, maps the columns that still are not codewords and decodes those one by one,
// then writes back what changed.
void decodeBlock(const Code& code, const DecodePlan& p, const BandPlan& b, Worker& w, uint8_t* const* slices,
                 uint32_t s, uint32_t c0, uint32_t count) {
    const auto len = static_cast<int32_t>(count);
    w.placeRows(slices, s, p, b, c0, count);
    uint8_t* const* rows = w.rows.data();
    int32_t bad = 0, first = -1;
    if (b.e > 0)
        checkStatus(ruxsRSRebuildShards_8u(b.eList(), b.e, rows, len, &bad, &first, b.rebuildCode, w.work.get()),
                    "ruxsRSRebuildShards_8u");
    // The rebuild only counts the columns that still are not codewords; the check maps them.
    if (b.e == 0 || bad != 0)
        checkStatus(ruxsRSCheckShards_8u(rows, len, &bad, &first, w.badMap, code.decoderContext(), w.work.get()),
                    "ruxsRSCheckShards_8u");
    std::memset(w.changed, 0, count);
    if (bad != 0)
        for (uint32_t byte = 0; byte < (count + 7) / 8; ++byte)
            for (unsigned bits = w.badMap[byte]; bits != 0; bits &= bits - 1)
                decodeColumn(code, p, b, w, slices, s, c0, byte * 8 + static_cast<uint32_t>(std::countr_zero(bits)));
    // Erased rows: the rebuilt values compared with the received ones, row by row.
    for (int32_t a = 0; a < b.e; ++a) {
        const auto i = static_cast<size_t>(b.list[static_cast<size_t>(a)]);
        const uint64_t changed = writeBackRow(rows[i], s, p.rho[i], c0, count, slices[i], w.changed);
        w.symbolsCorrected += changed;
        if (changed != 0) w.rowChanged[i] = 1;
    }
    uint32_t columns = 0;
    for (uint32_t j = 0; j < count; ++j) columns += w.changed[j];
    w.columnsCorrected += columns;
}

// The workers' totals, one result.
RegionDecodeResult collect(const std::vector<std::unique_ptr<Worker>>& workers, size_t n, uint32_t s,
                           const std::vector<Band>& bands) {
    RegionDecodeResult result;
    result.columns = s;
    for (const Band& b : bands) result.mostErased = std::max<uint64_t>(result.mostErased, b.erased.size());
    result.sliceChanged.assign(n, false);
    for (const auto& w : workers) {
        if (!w) continue;
        result.columnsCorrected += w->columnsCorrected;
        result.symbolsCorrected += w->symbolsCorrected;
        result.columnsUnrepaired += w->columnsUnrepaired;
        for (size_t i = 0; i < n; ++i)
            if (w->rowChanged[i] != 0) result.sliceChanged[i] = true;
    }
    // Every slice holds one byte of every column.
    result.sliceUnrepaired.assign(n, result.columnsUnrepaired != 0);
    return result;
}

// Encoding passes a slice's bytes for a block of columns in place where they lie in one
// run, so a block is bounded by no buffer of its own: the few rows that wrap within it go
// through the worker's spare rows. Wide blocks spread each shard call's product tables
// over many columns; wider than 4096 columns they cost more peak memory than they save
// time (measured with one worker per processor of fifteen: 62 MiB at 4096, 66 at 8192).
constexpr uint32_t kEncodeBlock = 4096;

struct EncodeBlocks {
    size_t count;
    uint32_t width;  // a multiple of kUnit; the last block may be narrower
};

// At most kEncodeBlock columns a block, in a multiple of the workers' number of blocks
// where the slice is long enough, so that none waits on the others at the end.
EncodeBlocks encodeBlocks(uint32_t s, unsigned workers) {
    size_t count = (static_cast<size_t>(s) + kEncodeBlock - 1) / kEncodeBlock;
    count = (count + workers - 1) / workers * workers;
    size_t width = (static_cast<size_t>(s) + count - 1) / count;
    width = (width + kUnit - 1) / kUnit * kUnit;
    return {(static_cast<size_t>(s) + width - 1) / width, static_cast<uint32_t>(width)};
}

struct EncodeRows {
    const uint8_t* const* data;
    uint8_t* const* parity;
};

}  // namespace

// One worker's memory for encoding: the shard call's work buffer and the spare rows.
struct EncodeWorker {
    explicit EncodeWorker(size_t workBytes) : work(bytes(workBytes)) {}

    // The rows of columns [c0, c0 + count): in place, or gathered into spare rows.
    EncodeRows rowsOf(uint8_t* const* slices, uint32_t s, const std::vector<uint32_t>& rho, size_t n, size_t k,
                      uint32_t c0, uint32_t count) {
        size_t wrapping = 0;
        for (size_t i = 0; i < n; ++i) wrapping += runsOf(s, rho[i], c0, count).second != 0 ? 1u : 0u;
        if (spare.size() < wrapping * count) spare.resize(wrapping * count);
        wrapped.clear();
        uint8_t* next = spare.data();
        for (size_t i = 0; i < n; ++i) {
            const Runs r = runsOf(s, rho[i], c0, count);
            if (r.second == 0) {
                rows[i] = slices[i] + r.at;
                continue;
            }
            rows[i] = next;
            next += count;
            if (i < k)
                gatherRow(slices[i], s, rho[i], c0, count, rows[i]);
            else
                wrapped.push_back(i);
        }
        return {rows, rows + k};
    }

    // Writes the parity rows that wrap back into their slices.
    void scatterWrapped(uint8_t* const* slices, uint32_t s, const std::vector<uint32_t>& rho, uint32_t c0,
                        uint32_t count) const {
        for (size_t i : wrapped) scatterRow(rows[i], s, rho[i], c0, count, slices[i]);
    }

    std::unique_ptr<uint8_t[]> work;
    std::vector<uint8_t> spare;
    std::vector<size_t> wrapped;  // parity rows held in spare rows
    uint8_t* rows[256];
};


RegionCodec::RegionCodec(int n, int k)
    : n_(n), k_(k), field_(kFieldPoly), code_(field_, n, k, kRoot) {
    for (int e = 1; e < n - k; ++e) {
        int32_t size = 0;
        checkStatus(ruxsRSDecodeGetSize_8u(n, n - e, &size), "ruxsRSDecodeGetSize_8u");
        firstChecks_.push_back(std::make_unique<LibraryBlock>(size));
        checkStatus(ruxsRSDecodeInit_8u(n, n - e, field_.context(), kRoot,
                                        static_cast<RuxsRSDecodeContext_8u*>(firstChecks_.back()->get())),
                    "ruxsRSDecodeInit_8u");
    }
    checkStatus(ruxsRSEncodeShardsGetBufferSize_8u(code_.encoderContext(), &encodeShardsBuffer_),
                "ruxsRSEncodeShardsGetBufferSize_8u");
    checkStatus(ruxsRSCheckShardsGetBufferSize_8u(code_.decoderContext(), &checkShardsBuffer_),
                "ruxsRSCheckShardsGetBufferSize_8u");
    checkStatus(
        ruxsRSRebuildShardsGetBufferSize_8u(code_.decoderContext(), &rebuildShardsBuffer_),
        "ruxsRSRebuildShardsGetBufferSize_8u");
}

RegionEncoding::RegionEncoding(const RegionCodec& codec, uint8_t* const* slices, uint32_t s, unsigned workers)
    : codec_(codec), slices_(slices), s_(s), workers_(std::max(workers, 1u)) {
    if (s < 1 || s > kMaxSlice) throw ToolError("internal error: slice size out of range");
    rho_ = rotations(s, codec.n_);
    const EncodeBlocks b = encodeBlocks(s, std::max(workers, 1u));
    blocks_ = b.count;
    width_ = b.width;
}

RegionEncoding::~RegionEncoding() = default;

void RegionEncoding::encodeBlock(size_t block, unsigned index) {
    std::unique_ptr<EncodeWorker>& w = workers_[index];
    if (!w) w = std::make_unique<EncodeWorker>(static_cast<size_t>(codec_.encodeShardsBuffer_));
    const auto c0 = static_cast<uint32_t>(block * width_);
    const uint32_t count = std::min(width_, s_ - c0);
    const auto n = static_cast<size_t>(codec_.n_), k = static_cast<size_t>(codec_.k_);
    EncodeRows r = w->rowsOf(slices_, s_, rho_, n, k, c0, count);
    checkStatus(ruxsRSEncodeShards_8u(r.data, r.parity, static_cast<int32_t>(count),
                                      codec_.code_.encoderContext(), w->work.get()),
                "ruxsRSEncodeShards_8u");
    w->scatterWrapped(slices_, s_, rho_, c0, count);
}

void RegionCodec::encode(uint8_t* const* slices, uint32_t s, WorkerPool& pool) const {
    RegionEncoding job(*this, slices, s, pool.size());
    pool.run(job.blocks(), [&](size_t begin, size_t end, unsigned index) {
        for (size_t b = begin; b < end; ++b) job.encodeBlock(b, index);
    }, 1);
}

namespace {

DamageMap checkedWholeSlices(const std::vector<int>& erased, int n, uint32_t s) {
    std::vector<uint8_t> seen(static_cast<size_t>(n), 0);
    for (int e : erased) {
        if (e < 0 || e >= n || seen[static_cast<size_t>(e)] != 0)
            throw ToolError("internal error: erasure list out of range or repeated");
        seen[static_cast<size_t>(e)] = 1;
    }
    return wholeSlices(erased, static_cast<size_t>(n), s);
}

}  // namespace

RegionDecodeResult RegionCodec::decode(uint8_t* const* slices, uint32_t s, const std::vector<int>& erased,
                                       DecoderKind kind, WorkerPool& pool) const {
    return decodeRegion(slices, s, checkedWholeSlices(erased, n_, s), kind, pool, false);
}

RegionDecodeResult RegionCodec::decodeOthersIntact(uint8_t* const* slices, uint32_t s,
                                                   const std::vector<int>& erased, DecoderKind kind,
                                                   WorkerPool& pool) const {
    return decodeRegion(slices, s, checkedWholeSlices(erased, n_, s), kind, pool, true);
}

RegionDecodeResult RegionCodec::decodeOthersIntact(uint8_t* const* slices, uint32_t s, const DamageMap& damage,
                                                   DecoderKind kind, WorkerPool& pool) const {
    return decodeRegion(slices, s, damage, kind, pool, true);
}

const RuxsRSDecodeContext_8u* RegionCodec::rebuildCode(int32_t e, bool othersIntact) const {
    if (!othersIntact || e <= 0 || e >= n_ - k_) return code_.decoderContext();
    return static_cast<const RuxsRSDecodeContext_8u*>(firstChecks_[static_cast<size_t>(e - 1)]->get());
}

bool RegionCodec::withinReach(const DamageMap& damage, uint32_t s) const {
    if (damage.size() != static_cast<size_t>(n_)) throw ToolError("internal error: a damage map of the wrong size");
    const std::vector<Band> bands = erasureBands(damage, s, rotations(s, n_));
    return std::all_of(bands.begin(), bands.end(),
                       [&](const Band& b) { return b.erased.size() <= static_cast<size_t>(n_ - k_); });
}

RegionDecodeResult RegionCodec::decodeRegion(uint8_t* const* slices, uint32_t s, const DamageMap& damage,
                                             DecoderKind kind, WorkerPool& pool, bool othersIntact) const {
    if (s < 1 || s > kMaxSlice) throw ToolError("internal error: slice size out of range");
    if (damage.size() != static_cast<size_t>(n_)) throw ToolError("internal error: a damage map of the wrong size");
    DecodePlan p;
    p.n = static_cast<size_t>(n_);
    p.kind = kind;
    p.othersIntact = othersIntact;
    p.rho = rotations(s, n_);
    const std::vector<Band> bands = erasureBands(damage, s, p.rho);
    std::vector<BandPlan> plans;
    for (const Band& b : bands) {
        plans.push_back(bandPlan(b, p.n, n_ - k_));
        plans.back().rebuildCode = rebuildCode(plans.back().e, othersIntact);
    }
    const std::vector<Piece> pieces = piecesOf(bands, othersIntact);
    const size_t workBytes =
        static_cast<size_t>(std::max({encodeShardsBuffer_, checkShardsBuffer_, rebuildShardsBuffer_}));
    std::vector<std::unique_ptr<Worker>> workers(pool.size());
    pool.run(pieces.size(), [&](size_t begin, size_t end, unsigned index) {
        std::unique_ptr<Worker>& w = workers[index];
        if (!w) w = std::make_unique<Worker>(code_, n_, workBytes);
        for (size_t q = begin; q < end; ++q) {
            const Piece& piece = pieces[q];
            decodeBlock(code_, p, plans[piece.band], *w, slices, s, piece.c0, piece.count);
        }
    }, 1);
    return collect(workers, p.n, s, bands);
}

}  // namespace ruxrs
