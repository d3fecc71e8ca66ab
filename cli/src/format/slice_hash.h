// What identifies a slice (cli/FORMAT.md "Hashes"): its XXH128 hash in canonical form and
// its rolling fingerprint, and the data hash over the slices' hashes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ruxrs {

using Hash128 = std::array<uint8_t, 16>;  // xxHash's canonical form, big-endian

struct SliceId {
    Hash128 hash{};
    uint32_t fingerprint = 0;
    bool operator==(const SliceId&) const = default;
};

Hash128 hashBytes(const uint8_t* p, size_t len);
// b^e mod 2^32.
uint32_t powerMod32(uint32_t b, uint64_t e);
// F = sum of b_j * B^(w-1-j) mod 2^32 over the w bytes, B = kFingerprintBase.
inline constexpr uint32_t kFingerprintBase = 0x01000193u;
uint32_t fingerprintOf(const uint8_t* p, size_t len);
SliceId identify(const uint8_t* p, size_t len);
// Whether p[0 .. len) is the slice id names: its hash is the slice's. The fingerprint only
// points the search for moved slices at candidates, so a matching hash needs no fingerprint.
bool isSlice(const uint8_t* p, size_t len, const SliceId& id);
// The check of one sector (version 3): the low 32 bits of XXH3's 64-bit hash, seed 0.
uint32_t sectorCheck(const uint8_t* p, size_t len);
// The checks of the sectors of a slice of stored bytes at phase (format.h) into
// out[0 .. count); an entry past the slice's sectors is 0.
void sectorChecks(const uint8_t* slice, uint32_t stored, uint32_t phase, uint32_t count, uint32_t* out);

// The fingerprint of every window of w bytes of a buffer, one byte at a time.
class RollingFingerprint {
public:
    explicit RollingFingerprint(size_t window);
    // The fingerprint of p[0 .. w-1]; starts a run.
    uint32_t start(const uint8_t* p);
    // Moves the window on by one byte: out leaves at the front, in joins at the back.
    uint32_t roll(uint8_t out, uint8_t in);

private:
    size_t window_ = 0;
    uint32_t value_ = 0, outFactor_ = 0;  // outFactor_ = B^(w-1)
};

// The data hash: XXH128 of the 16-byte hashes of all data slices in order.
Hash128 dataHash(const std::vector<Hash128>& sliceHashes);

// The same, fed one slice hash at a time, in memory that does not grow with the data.
class DataHasher {
public:
    DataHasher();
    ~DataHasher();
    DataHasher(const DataHasher&) = delete;
    DataHasher& operator=(const DataHasher&) = delete;
    void add(const Hash128& sliceHash);
    Hash128 digest() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ruxrs
