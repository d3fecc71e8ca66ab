/*
 * Packs a container's parameters into a protected record, reads such a record back, and works out
 * where the blocks lie. encode and decode mirror each other through the shared offsets and the put
 * and get helpers, so a field changed in one has to change in the other. paramsProblem is the gate
 * between them and Layout: Layout divides by k and by depth * k, so parameters have to pass it
 * first.
 */
#include "container.h"

#include <algorithm>
#include <cstring>

namespace ruxrs {

namespace {

// Record layout (little-endian), FORMAT.md "The record".
constexpr size_t kOffVersion = 8, kOffKind = 9, kOffFlags = 10, kOffM = 11, kOffPoly = 12,
                 kOffRoot = 14, kOffN = 15, kOffK = 16, kOffDepth = 20, kOffLength = 24;
constexpr uint8_t kFlagLengthKnown = 1;

// Lowest byte first: 0x11D in 2 bytes is stored as 1D 01. Higher bits that do not fit are dropped
// silently. get reverses this by starting at the last byte.
void put(uint8_t* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t get(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

// Reports the first problem only. n is tested before k, whose limit depends on it.
std::string paramsProblem(const CodeParams& p) {
    if (p.n < 2 || p.n > 255) return "code length n = " + std::to_string(p.n) + " is not in 2..255";
    if (p.k < 1 || p.k >= p.n)
        return "message length k = " + std::to_string(p.k) + " is not in 1..n-1";
    if (p.depth < 1 || p.depth > kMaxDepth)
        return "depth " + std::to_string(p.depth) + " is not in 1.." + std::to_string(kMaxDepth);
    if (p.fieldPoly < 0x100 || p.fieldPoly > 0x1FF)
        return "field polynomial is not of degree 8";
    if (p.root == 0) return "root element is 0";
    return {};
}

// Blocks are rounded up. With the defaults a full block holds 1024 * 223 = 228352 bytes, so 500000
// bytes need 3 blocks. The members are initialized in their declared order, which fullData_ and
// blocks_ rely on.
Layout::Layout(const CodeParams& p, uint64_t length)
    : n_(static_cast<uint64_t>(p.n)), k_(static_cast<uint64_t>(p.k)), depth_(p.depth),
      length_(length), fullData_(depth_ * k_), blocks_((length + fullData_ - 1) / fullData_) {}

// Written as b + 1 < blocks_ because blocks_ - 1 would wrap when there are no blocks. In the
// example the last block holds 500000 - 456704 = 43296 bytes.
uint64_t Layout::dataBytesOf(uint64_t b) const {
    return b + 1 < blocks_ ? fullData_ : length_ - b * fullData_;
}

uint32_t Layout::depthOf(uint64_t b) const {
    if (b + 1 < blocks_) return static_cast<uint32_t>(depth_);
    // 43296 bytes at 223 a codeword round up to 195 codewords.
    return static_cast<uint32_t>((dataBytesOf(b) + k_ - 1) / k_);
}

uint64_t Layout::containerBytes() const {
    uint64_t bytes = 2 * static_cast<uint64_t>(kHeaderSize);
    // An empty original has no blocks, just the header and the trailer, 256 bytes in all.
    if (blocks_ > 0) bytes += (blocks_ - 1) * depth_ * n_ + blockBytes(blocks_ - 1);
    return bytes;
}

RecordCode::RecordCode()
    : field_(kHeaderFieldPoly), code_(field_, kHeaderSize, kRecordSize, kHeaderRoot) {}

std::array<uint8_t, kHeaderSize> RecordCode::encode(const Record& r) const {
    // Zeroed first, because decode rejects a record whose reserved bytes 17 to 19 are not 0.
    uint8_t rec[kRecordSize] = {};
    std::copy(kMagic.begin(), kMagic.end(), rec);
    rec[kOffVersion] = r.version;
    rec[kOffKind] = static_cast<uint8_t>(r.kind);
    rec[kOffFlags] = r.lengthKnown ? kFlagLengthKnown : 0;
    rec[kOffM] = 8;
    put(rec + kOffPoly, r.params.fieldPoly, 2);
    rec[kOffRoot] = r.params.root;
    rec[kOffN] = static_cast<uint8_t>(r.params.n);
    rec[kOffK] = static_cast<uint8_t>(r.params.k);
    put(rec + kOffDepth, r.params.depth, 4);
    put(rec + kOffLength, r.lengthKnown ? r.length : 0, 8);

    std::array<uint8_t, kHeaderSize> out{};
    Scratch s = code_.makeScratch();
    code_.encode(rec, out.data(), s);
    return out;
}

// Reads kHeaderSize bytes, which the caller must provide, and works on a copy of them.
RecordCode::Decoded RecordCode::decode(const uint8_t* bytes) const {
    Decoded d;
    Scratch s = code_.makeScratch();
    std::copy_n(bytes, kHeaderSize, s.received.data());
    WordResult w = code_.decode(DecoderKind::BerlekampMassey, s);
    const uint8_t* rec = s.codeword.data();
    // Returns the default outcome, Unrepairable, both for too much damage and for a codeword
    // without the magic bytes.
    if (!w.repaired || !std::equal(kMagic.begin(), kMagic.end(), rec)) return d;
    d.corrected = w.corrected;
    Record& r = d.record;
    r.version = rec[kOffVersion];
    // Tested before the other fields, whose meaning another version may change.
    if (r.version != kFormatVersion) {
        d.outcome = Outcome::Unsupported;
        d.problem = "unsupported container format version " + std::to_string(r.version) +
                    " (this ruxrs reads version " + std::to_string(kFormatVersion) + ")";
        return d;
    }
    // Stays Invalid until every check has passed, so each early return below needs to set only the
    // problem.
    d.outcome = Outcome::Invalid;
    const uint8_t kind = rec[kOffKind];
    if (kind != static_cast<uint8_t>(RecordKind::Header) &&
        kind != static_cast<uint8_t>(RecordKind::Trailer)) {
        d.problem = "invalid record kind " + std::to_string(kind);
        return d;
    }
    r.kind = static_cast<RecordKind>(kind);
    if ((rec[kOffFlags] & ~kFlagLengthKnown) != 0 || rec[17] != 0 || rec[18] != 0 || rec[19] != 0) {
        d.problem = "reserved header bits are set";
        return d;
    }
    r.lengthKnown = (rec[kOffFlags] & kFlagLengthKnown) != 0;
    if (rec[kOffM] != 8) {
        d.problem = "unsupported symbol size of " + std::to_string(rec[kOffM]) + " bits";
        return d;
    }
    r.params.fieldPoly = static_cast<uint16_t>(get(rec + kOffPoly, 2));
    r.params.root = rec[kOffRoot];
    r.params.n = rec[kOffN];
    r.params.k = rec[kOffK];
    r.params.depth = static_cast<uint32_t>(get(rec + kOffDepth, 4));
    r.length = get(rec + kOffLength, 8);
    d.problem = paramsProblem(r.params);
    // A header may leave the length unknown, but a trailer may not.
    if (d.problem.empty() && r.kind == RecordKind::Trailer && !r.lengthKnown)
        d.problem = "the trailer does not record the length";
    if (d.problem.empty()) d.outcome = Outcome::Ok;
    return d;
}

}  // namespace ruxrs
