// The ruxrs reader on damaged input: the protected records one by one, and whole
// containers read from memory as `ruxrs verify` reads them.
//  - Records: the header, a region record (one copy or two, any n; version 3: a full slice
//    size of the input's choosing, which sizes its table of sector checks) and a set record
//    (a payload size of the input's choosing, bounded), in format 2's shapes (interleaved
//    codewords) or format 3's (the same bytes in checked 128-byte chunks), each copy in a
//    buffer of exactly the size the decoder reads. Its bytes are the input's as they are, or
//    the input's taken as the record's message, encoded and then damaged at chosen places: a
//    mutated field then reaches the field checks instead of being repaired away. Format 3's
//    copies are damaged chunk-wise: bytes flipped (the chunk fails its check), bytes forged
//    (the chunk's check made to match), chunks zeroed, bursts; the second copy is the same
//    record damaged elsewhere or another record, so that copies disagree. Damage within the
//    code's reach must be repaired, byte for byte (format 3: reach decided by which chunks of
//    which copy pass, computed here from the chunk layout; a first copy whose chunks all pass
//    is taken as it is); a record accepted must encode back to the stored bytes and decode
//    again to the same fields with nothing repaired; a set record's names must be safe.
//  - Names: unsafeNameProblem on a name from the input, against the format's rules tested
//    directly on the string.
//  - Volumes: a split recovery file's volumes read as one, cut short or missing at the
//    input's choosing (fuzzVolumes).
//  - Containers: restoreContainer on the rest of the input with no output, one thread. The
//    only way out besides a report is ToolError (the tool's "exit 2"); any other exception
//    escapes and ends the run, as do the sanitizers' reports.
// The libFuzzer binary caps single allocations at 256 MiB unless told otherwise, so that an
// allocation sized by a number read from the input is a finding; the reader's own buffers
// (a region of at most 255 slices of 64 KiB and the search windows around it) stay below.
//
// Input: the first byte picks the case (bits 0-2; 7: volumes), the decoder for containers (bit 3), and
// for records raw or encoded bytes (bit 4), whether an encoded record keeps the input's
// magic and version (bit 5) and the format version, 2 or 3 (bit 6); the rest is the case's
// parameters and bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/codec.h"
#include "platform/errors.h"
#include "format/format.h"
#include "fuzz_input.h"
#include "format/records.h"
#include "repair/restore.h"
#include "repair/volume_source.h"
#include "format/slice_hash.h"

namespace {

using ruxrs::Code;
using ruxrs::RecordOutcome;

// The input from a position on; an exhausted input reads as zeros.
class Reader {
public:
    Reader(const uint8_t* data, size_t size, size_t at) : data_(data), size_(size), at_(at) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : uint8_t{0}; }
    uint32_t u16() { return byte() | uint32_t{byte()} << 8; }
    // Exactly want bytes, zero-padded, in an allocation of that size so that any read past
    // them is reported.
    std::vector<uint8_t> bytes(size_t want) {
        std::vector<uint8_t> out(want, 0);
        const size_t n = at_ < size_ ? std::min(want, size_ - at_) : 0;
        if (n > 0) std::memcpy(out.data(), data_ + at_, n);
        at_ += n;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_, at_;
};

// The format's two record codes.
struct RecordCodes {
    ruxrs::Field field{ruxrs::kFieldPoly};
    Code header{field, ruxrs::kHeaderBytes, ruxrs::kHeaderRecordBytes, ruxrs::kRoot};
    Code record{field, ruxrs::kRecordN, ruxrs::kRecordK, ruxrs::kRoot};
};
const RecordCodes& codes() {
    static const RecordCodes c;
    return c;
}

// One stored copy of a record. Raw: the input's bytes as they are. Encoded: the input's
// bytes are the record's message (its magic and version set unless the input keeps its
// own), protected in depth interleaved codewords of code (symbol i of codeword j at byte
// i*depth + j) and, in version 3, stored in chunks; then damaged at places the input picks.
// Version 2: distinct bytes, counted per codeword in damaged, so that what the decoder must
// repair is known. Version 3: bytes flipped (their chunk then fails its check), bytes forged
// (flipped and the chunk's check made to match), chunks zeroed, bursts; what the decoder
// must repair follows from which chunks pass (checkChunkedRepair).
struct Copy {
    std::vector<uint8_t> bytes, clean;
    std::vector<int> damaged;
};

// Version 3's chunk layout, computed here independently as the oracle: protected byte p
// lies in chunk p / 124 at offset p % 124; a chunk's last 4 bytes are the check (little
// endian) of its 124 data bytes.
size_t storedAt(size_t p) { return p / ruxrs::kChunkData * ruxrs::kChunkBytes + p % ruxrs::kChunkData; }
uint32_t checkOf(const uint8_t* chunk) { return ruxrs::sectorCheck(chunk, ruxrs::kChunkData); }
uint32_t storedCheck(const uint8_t* chunk) {
    const uint8_t* c = chunk + ruxrs::kChunkData;
    return c[0] | uint32_t{c[1]} << 8 | uint32_t{c[2]} << 16 | uint32_t{c[3]} << 24;
}
void seal(uint8_t* chunk) {
    const uint32_t v = checkOf(chunk);
    for (uint32_t i = 0; i < 4; ++i) chunk[ruxrs::kChunkData + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The codewords of code that protect a message of message bytes.
size_t depthOf(const Code& code, size_t message) {
    const auto k = static_cast<size_t>(code.k());
    return (message + k - 1) / k;
}

// The stored bytes of a record whose message is the input's next message bytes.
std::vector<uint8_t> sealedRecord(Reader& in, bool ownMagic, const Code& code, const std::array<uint8_t, 8>& magic,
                                  size_t message, size_t depth, uint8_t version, bool chunked) {
    const size_t n = static_cast<size_t>(code.n()), k = static_cast<size_t>(code.k());
    std::vector<uint8_t> msg = in.bytes(message);
    if (!ownMagic) {
        std::copy(magic.begin(), magic.end(), msg.begin());
        msg[magic.size()] = version;
    }
    msg.resize(k * depth, 0);
    std::vector<uint8_t> prot(n * depth, 0);
    ruxrs::Scratch s = code.makeScratch();
    for (size_t j = 0; j < depth; ++j) {
        for (size_t i = 0; i < k; ++i) s.message[i] = msg[i * depth + j];
        code.encode(s.message.data(), s.codeword.data(), s);
        for (size_t i = 0; i < n; ++i) prot[i * depth + j] = s.codeword[i];
    }
    if (!chunked) return prot;
    const size_t chunks = (prot.size() + ruxrs::kChunkData - 1) / ruxrs::kChunkData;
    std::vector<uint8_t> out(chunks * ruxrs::kChunkBytes, 0);
    for (size_t p = 0; p < prot.size(); ++p) out[storedAt(p)] = prot[p];
    for (size_t c = 0; c < chunks; ++c) seal(out.data() + c * ruxrs::kChunkBytes);
    return out;
}

void damage(Reader& in, Copy& c, const Code& code, size_t depth, bool chunked) {
    const size_t stored = c.bytes.size();
    if (!chunked) {
        c.damaged.assign(depth, 0);
        const int count = in.byte() % (code.n() - code.k() + 8);
        for (int d = 0; d < count; ++d) {
            const size_t pos = in.u16() % stored;
            const auto x = static_cast<uint8_t>(in.byte() | 1u);
            if (c.bytes[pos] != c.clean[pos]) continue;  // each damaged byte counted once
            c.bytes[pos] ^= x;
            ++c.damaged[pos % depth];
        }
        return;
    }
    const int count = in.byte() % 24;
    for (int d = 0; d < count; ++d) {
        const uint8_t kind = in.byte();
        const size_t pos = (in.u16() | size_t{in.byte()} << 16) % stored;
        const auto x = static_cast<uint8_t>(in.byte() | 1u);
        uint8_t* chunk = c.bytes.data() + pos / ruxrs::kChunkBytes * ruxrs::kChunkBytes;
        switch (kind % 4) {
            case 0: c.bytes[pos] ^= x; break;
            case 1: c.bytes[pos] ^= x; seal(chunk); break;
            case 2: std::fill_n(chunk, ruxrs::kChunkBytes, uint8_t{0}); break;
            default:
                for (size_t i = pos; i < std::min(stored, pos + 1 + kind / 4u); ++i) c.bytes[i] ^= x;
                break;
        }
    }
}

// stored: the bytes the decoder reads; chunked: version 3's records (not its header).
Copy makeCopy(Reader& in, bool encode, bool ownMagic, const Code& code, const std::array<uint8_t, 8>& magic,
              size_t message, size_t stored, uint8_t version, bool chunked) {
    Copy c;
    if (!encode) {
        c.bytes = in.bytes(stored);
        return c;
    }
    const size_t depth = depthOf(code, message);
    c.clean = sealedRecord(in, ownMagic, code, magic, message, depth, version, chunked);
    FUZZ_CHECK(c.clean.size() == stored);
    c.bytes = c.clean;
    damage(in, c, code, depth, chunked);
    return c;
}

// The second copy: a fresh one from the input, or (version 3, encoded, when the input asks)
// the first's record damaged anew, so that the copies' chunks complement each other.
Copy makeSecond(Reader& in, const Copy& first, bool encode, bool ownMagic, const Code& code,
                const std::array<uint8_t, 8>& magic, size_t message, size_t stored, uint8_t version) {
    if (version < 3 || first.clean.empty() || (in.byte() & 1u) == 0)
        return makeCopy(in, encode, ownMagic, code, magic, message, stored, version, version >= 3);
    Copy c;
    c.clean = first.clean;
    c.bytes = c.clean;
    damage(in, c, code, depthOf(code, message), true);
    return c;
}

// For an encoded first copy whose damage is within the code's reach in every codeword:
// the decoder repairs exactly the damaged bytes, and a record it accepts encodes back to
// the stored bytes. (Beyond reach a codeword may be miscorrected, into a valid record even.)
template <typename R, typename Encode>
void checkRepair(const Copy& c, const Code& code, bool ownMagic, const ruxrs::Decoded<R>& d,
                 Encode&& encode) {
    if (c.clean.empty() || ownMagic) return;
    const int reach = code.correctable();
    if (std::any_of(c.damaged.begin(), c.damaged.end(), [&](int x) { return x > reach; })) return;
    FUZZ_CHECK(d.outcome != RecordOutcome::Unrepairable);
    int total = 0;
    for (int x : c.damaged) total += x;
    FUZZ_CHECK(d.corrected == total);
    if (d.outcome == RecordOutcome::Ok) {
        const auto again = encode(d.record);
        FUZZ_CHECK(again.size() == c.clean.size() && std::equal(again.begin(), again.end(), c.clean.begin()));
    }
}

// Version 3, an encoded first copy (and the second when given): which chunks of each copy
// pass their checks decides the word the decoder sees. A first copy whose chunks all pass is
// taken as it is, nothing repaired (a forged chunk included: the slices' hashes catch what it
// says). Otherwise each symbol comes from the first copy whose chunk passes, erased where
// none does; where every codeword then has 2 errors + erasures within the code's distance
// the record is rebuilt byte for byte, corrected counting the symbols changed and those the
// second copy gave.
template <typename R, typename Encode>
void checkChunkedRepair(const Copy& first, const Copy* second, const Code& code, bool ownMagic,
                        size_t message, const ruxrs::Decoded<R>& d, Encode&& encode) {
    if (first.clean.empty() || ownMagic) return;
    const std::vector<uint8_t>& clean = first.clean;
    std::vector<const Copy*> copies{&first};
    if (second != nullptr) copies.push_back(second);
    const size_t chunks = clean.size() / ruxrs::kChunkBytes;
    std::vector<std::vector<bool>> passes(copies.size(), std::vector<bool>(chunks));
    for (size_t c = 0; c < copies.size(); ++c)
        for (size_t i = 0; i < chunks; ++i) {
            const uint8_t* chunk = copies[c]->bytes.data() + i * ruxrs::kChunkBytes;
            passes[c][i] = checkOf(chunk) == storedCheck(chunk);
        }
    const bool accepted = d.outcome != RecordOutcome::Unrepairable;
    if (std::find(passes[0].begin(), passes[0].end(), false) == passes[0].end()) {
        FUZZ_CHECK(d.corrected == 0);
        if (first.bytes != clean) return;
    } else {
        const size_t n = static_cast<size_t>(code.n());
        const size_t depth = depthOf(code, message);
        int total = 0;
        for (size_t j = 0; j < depth; ++j) {
            int errors = 0, erasures = 0;
            for (size_t i = 0; i < n; ++i) {
                const size_t at = storedAt(i * depth + j);
                size_t from = copies.size();
                for (size_t c = copies.size(); c-- > 0;)
                    if (passes[c][at / ruxrs::kChunkBytes]) from = c;
                const uint8_t got = copies[from < copies.size() ? from : 0]->bytes[at];
                if (from == copies.size()) ++erasures;
                else if (got != clean[at]) ++errors;
                total += (got != clean[at]) + (from > 0 && from < copies.size());
            }
            if (2 * errors + erasures > code.n() - code.k()) return;
        }
        FUZZ_CHECK(accepted);
        FUZZ_CHECK(d.corrected == total);
    }
    FUZZ_CHECK(accepted);
    if (d.outcome == RecordOutcome::Ok) {
        const auto again = encode(d.record);
        FUZZ_CHECK(again.size() == clean.size() && std::equal(again.begin(), again.end(), clean.begin()));
    }
}

void checkOutcome(RecordOutcome outcome, const std::string& problem) {
    const bool says = outcome == RecordOutcome::Unsupported || outcome == RecordOutcome::Invalid;
    FUZZ_CHECK(says != problem.empty());
}

void fuzzHeader(Reader& in, bool encode, bool ownMagic, uint8_t version) {
    const Code& code = codes().header;
    // The header is one codeword in every version, without chunks.
    const Copy c = makeCopy(in, encode, ownMagic, code, ruxrs::kHeaderMagic, ruxrs::kHeaderRecordBytes,
                            ruxrs::kHeaderBytes, version, false);
    const ruxrs::Decoded<ruxrs::HeaderRecord> d = ruxrs::decodeHeader(c.bytes.data());
    checkOutcome(d.outcome, d.problem);
    FUZZ_CHECK(d.corrected >= 0 && d.corrected <= code.correctable());
    checkRepair(c, code, ownMagic, d, [](const ruxrs::HeaderRecord& r) { return ruxrs::encodeHeader(r); });
    if (d.outcome != RecordOutcome::Ok) return;
    const ruxrs::HeaderRecord& r = d.record;
    FUZZ_CHECK(r.n >= 2 && r.n <= 255 && r.k >= 1 && r.k < r.n);
    FUZZ_CHECK(r.fullSlice >= 1 && r.fullSlice <= ruxrs::kMaxSlice);
    const auto again = ruxrs::decodeHeader(ruxrs::encodeHeader(r).data());
    FUZZ_CHECK(again.outcome == RecordOutcome::Ok && again.corrected == 0 && again.record == r);
}
void fuzzRegionRecord(Reader& in, bool encode, bool ownMagic, uint8_t version) {
    // The format's n = 2 ... 255 mostly, now and then one the decoder must refuse.
    static constexpr int kOutside[] = {INT32_MIN, -1, 0, 1, 256, 257, 4096, INT32_MAX};
    const uint8_t nb = in.byte();
    const int n = nb >= 248 ? kOutside[nb - 248] : 2 + nb % 254;
    const bool two = (in.byte() & 1u) != 0;
    // Version 3: the header's full slice size sizes the table of sector checks.
    const uint32_t fullSlice = version >= 3 ? 1 + in.u16() : 1;
    const bool valid = n >= 2 && n <= ruxrs::kRecordN;
    const ruxrs::RecordShape shape{version, n, fullSlice};
    const uint32_t payload = valid ? ruxrs::regionRecordPayload(shape) : 1;
    const size_t bytes = valid ? static_cast<size_t>(ruxrs::storedRecordBytes(payload, version)) : 1;
    const Code& code = codes().record;
    const Copy first = makeCopy(in, encode && valid, ownMagic, code, ruxrs::kRegionMagic, payload, bytes, version,
                                version >= 3);
    const Copy second =
        makeSecond(in, first, encode && valid, ownMagic, code, ruxrs::kRegionMagic, payload, bytes, version);
    const auto d = ruxrs::decodeRegionRecord(first.bytes.data(), two ? second.bytes.data() : nullptr, shape);
    checkOutcome(d.outcome, d.problem);
    if (!valid) FUZZ_CHECK(d.outcome == RecordOutcome::Invalid);
    const auto encodeBack = [fullSlice](const ruxrs::RegionRecord& r) {
        return ruxrs::encodeRegionRecord(r, fullSlice);
    };
    if (version >= 3) checkChunkedRepair(first, two ? &second : nullptr, code, ownMagic, payload, d, encodeBack);
    else checkRepair(first, code, ownMagic, d, encodeBack);
    if (d.outcome != RecordOutcome::Ok) return;
    const ruxrs::RegionRecord& r = d.record;
    FUZZ_CHECK(r.n == n && r.slices.size() == static_cast<size_t>(n) && r.version == version);
    FUZZ_CHECK(r.slice >= 1 && r.slice <= ruxrs::kMaxSlice && r.dataBytes >= 1);
    FUZZ_CHECK(r.sectors.size() == static_cast<size_t>(n) * shape.sectorsPerSlice());
    const std::vector<uint8_t> enc = encodeBack(r);
    FUZZ_CHECK(enc.size() == bytes);
    const auto again = ruxrs::decodeRegionRecord(enc.data(), nullptr, shape);
    FUZZ_CHECK(again.outcome == RecordOutcome::Ok && again.corrected == 0 && again.record == r);
}

void fuzzSetRecord(Reader& in, bool encode, bool ownMagic, uint8_t version) {
    // Mostly a payload the record's bytes can hold (up to 8 KiB), now and then one outside
    // the format's range, which must be refused without reading.
    const uint8_t mode = in.byte();
    uint32_t payload = 0;
    switch (mode % 8) {
        case 0: payload = ruxrs::kMinSetPayload - 1u - (in.byte() % 4u); break;
        case 1: payload = ruxrs::kMaxSetPayload + 1u + in.byte(); break;
        case 2: payload = UINT32_MAX - in.byte(); break;
        default: payload = ruxrs::kMinSetPayload + in.u16() % 8193u; break;
    }
    const bool two = (in.byte() & 1u) != 0;
    const bool valid = payload >= ruxrs::kMinSetPayload && payload <= ruxrs::kMaxSetPayload;
    const size_t bytes = valid ? static_cast<size_t>(ruxrs::storedRecordBytes(payload, version)) : 1;
    const Code& code = codes().record;
    const Copy first = makeCopy(in, encode && valid, ownMagic, code, ruxrs::kSetMagic, payload, bytes, version,
                                version >= 3);
    const Copy second =
        makeSecond(in, first, encode && valid, ownMagic, code, ruxrs::kSetMagic, payload, bytes, version);
    const auto d =
        ruxrs::decodeSetRecord(first.bytes.data(), two ? second.bytes.data() : nullptr, payload, version);
    checkOutcome(d.outcome, d.problem);
    if (!valid) FUZZ_CHECK(d.outcome == RecordOutcome::Invalid);
    const auto encodeBack = [version](const ruxrs::SetRecord& r) { return ruxrs::encodeSetRecord(r, version); };
    if (version >= 3) checkChunkedRepair(first, two ? &second : nullptr, code, ownMagic, payload, d, encodeBack);
    else checkRepair(first, code, ownMagic, d, encodeBack);
    if (d.outcome != RecordOutcome::Ok) return;
    const ruxrs::SetRecord& r = d.record;
    FUZZ_CHECK(!r.files.empty() && ruxrs::setRecordPayload(r) == payload);
    for (const ruxrs::SetFile& f : r.files) FUZZ_CHECK(ruxrs::unsafeNameProblem(f.name).empty());
    const std::vector<uint8_t> enc = encodeBack(r);
    FUZZ_CHECK(enc.size() == bytes);
    const auto again = ruxrs::decodeSetRecord(enc.data(), nullptr, payload, version);
    FUZZ_CHECK(again.outcome == RecordOutcome::Ok && again.corrected == 0 && again.record == r);
}

// Whether name is one the format allows, straight from its rules: relative, no drive
// letter, no zero byte or backslash, no empty, "." or ".." component.
bool safeByTheRules(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    std::string_view rest(name);
    while (true) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        rest.remove_prefix(slash + 1);
    }
}

void fuzzName(const uint8_t* data, size_t size, size_t at) {
    const std::string name(reinterpret_cast<const char*>(data + at), std::min<size_t>(size - at, 4200));
    const std::string problem = ruxrs::unsafeNameProblem(name);
    FUZZ_CHECK(problem.empty() == safeByTheRules(name));
}

void fuzzContainer(const uint8_t* data, size_t size, size_t at, bool euclid) {
    // A copy of exactly the container's bytes, so that a read past them is reported.
    const std::vector<uint8_t> bytes(data + at, data + size);
    ruxrs::MemorySource source(bytes.data(), bytes.size());
    ruxrs::RestoreOptions options;
    options.decoder = euclid ? ruxrs::DecoderKind::ExtendedEuclid : ruxrs::DecoderKind::BerlekampMassey;
    options.threads = 1;
    options.progress = false;
    try {
        const ruxrs::RestoreReport report = ruxrs::restoreContainer(source, "input", nullptr, options);
        FUZZ_CHECK(!report.recoveryFile && report.k >= 1 && report.k < report.n);
        uint64_t bad = 0;
        for (const ruxrs::BadRange& b : report.bad) {
            FUZZ_CHECK(b.first <= b.last);
            bad += b.last - b.first + 1;
        }
        FUZZ_CHECK(bad == report.badBytes);
    } catch (const ruxrs::ToolError& e) {
        FUZZ_CHECK(e.exitStatus() == ruxrs::kExitUsage);
    }
}

// The record chunk at offset at of volume v's bytes, zero past their end, when it passes
// its check.
bool passingChunk(const std::vector<uint8_t>& bytes, uint64_t at, uint8_t* chunk) {
    std::fill_n(chunk, ruxrs::kChunkBytes, uint8_t{0});
    if (at < bytes.size())
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    std::min<uint64_t>(ruxrs::kChunkBytes, bytes.size() - at), chunk);
    return checkOf(chunk) == storedCheck(chunk);
}

// Every chunk of the set record's copies and of the first regions' records, where each
// volume's own layout puts it: wherever some volume's chunk passes its check (of the volumes
// in raw, null for those whose records are not read), the merged read gives the first such
// in volume order from the primary.
void checkRecordChunks(ruxrs::VolumeSource& source, const ruxrs::Layout& merged,
                       const std::vector<std::vector<uint8_t>>& bytes, const std::vector<ruxrs::ByteSource*>& raw,
                       int primary) {
    const int count = merged.share().count;
    std::vector<ruxrs::Layout> volumes;
    for (int v = 0; v < count; ++v) volumes.push_back(merged.volume(v));
    struct Record {
        uint64_t at;
        std::vector<uint64_t> in;  // where each volume holds it
        uint64_t bytes;
    };
    std::vector<Record> records;
    for (int c = 0; c < merged.setCopies(); ++c) {
        Record r{merged.setRecordStart(c), {}, merged.setRecordBytes()};
        for (const ruxrs::Layout& l : volumes) r.in.push_back(l.setRecordStart(c));
        records.push_back(r);
    }
    for (uint64_t g = 0; g < std::min<uint64_t>(merged.regionCount(), 16); ++g)
        for (int c = 0; c < merged.recordCopies(); ++c) {
            Record r{merged.recordStart(g, c), {}, merged.regionRecordBytes()};
            for (const ruxrs::Layout& l : volumes) r.in.push_back(l.recordStart(g, c));
            records.push_back(r);
        }
    uint8_t want[ruxrs::kChunkBytes], got[ruxrs::kChunkBytes];
    for (const Record& r : records)
        for (uint64_t o = 0; o + ruxrs::kChunkBytes <= r.bytes; o += ruxrs::kChunkBytes) {
            bool passes = false;
            for (int u = 0; u < count && !passes; ++u) {
                const auto v = static_cast<size_t>((primary + u) % count);
                passes = raw[v] != nullptr && passingChunk(bytes[v], r.in[v] + o, want);
            }
            if (!passes) continue;
            FUZZ_CHECK(source.readAt(got, ruxrs::kChunkBytes, r.at + o) == ruxrs::kChunkBytes);
            FUZZ_CHECK(std::equal(want, want + ruxrs::kChunkBytes, got));
        }
}

// The volumes of a split recovery file read as one (repair/volume_source.h): a layout of the
// input's choosing (with middle blocks or without), each volume the input's bytes cut to a
// length of its choosing or missing, one of them perhaps read for its parity alone.
// Every read stays within the volumes' buffers (each of exactly its size), gives the bytes
// asked for up to the merged end, and gives the same bytes in one read as in two; every
// record chunk that passes its check in some volume is read as the first volume from the
// primary on gives it.
void fuzzVolumes(Reader& in) {
    const int n = 2 + static_cast<int>(in.byte() % 60);
    const int k = 1 + static_cast<int>(in.byte() % static_cast<unsigned>(n - 1));
    const int count = 2 + static_cast<int>(in.byte() % static_cast<unsigned>(std::max(1, n - k - 1)));
    const uint32_t slice = 1 + in.u16() % 4096;
    const uint64_t length = uint64_t{in.u16()} * (uint64_t{in.byte()} + 1);
    const uint32_t payload = ruxrs::kMinSetPayload + in.u16() % 4000;
    const auto spread = in.byte() % 2 == 0 ? ruxrs::RecordSpread::RegionEnds : ruxrs::RecordSpread::AlsoMiddle;
    if (count > n - k) return;
    const ruxrs::Layout merged(n, k, slice, length, false, payload, ruxrs::kFormatVersion,
                               ruxrs::VolumeShare{count, ruxrs::kAllVolumes}, spread);
    const int primary = static_cast<int>(in.byte() % static_cast<unsigned>(count));
    std::vector<std::vector<uint8_t>> bytes(static_cast<size_t>(count));
    std::vector<std::unique_ptr<ruxrs::MemorySource>> sources(static_cast<size_t>(count));
    std::vector<ruxrs::ByteSource*> raw;
    for (int v = 0; v < count; ++v) {
        const uint8_t how = in.byte();
        const uint64_t full = merged.volume(v).totalBytes();
        if (v != primary && (how & 3) == 0) {  // missing
            raw.push_back(nullptr);
            continue;
        }
        const uint64_t size = (how & 3) == 1 ? std::min<uint64_t>(full, in.u16()) : full;
        if (size > (uint64_t{8} << 20)) return;
        std::vector<uint8_t>& b = bytes[static_cast<size_t>(v)];
        b = in.bytes(static_cast<size_t>(size));
        sources[static_cast<size_t>(v)] = std::make_unique<ruxrs::MemorySource>(b.data(), b.size());
        raw.push_back(sources[static_cast<size_t>(v)].get());
    }
    ruxrs::VolumeSource source(merged, raw, primary);
    // A volume read for its parity alone: its records' chunks are never taken.
    const int parityOnly = static_cast<int>(in.byte() % static_cast<unsigned>(count + 1));
    std::vector<ruxrs::ByteSource*> recordsFrom = raw;
    if (parityOnly < count && parityOnly != primary) {
        source.parityOnly(parityOnly);
        recordsFrom[static_cast<size_t>(parityOnly)] = nullptr;
    }
    const uint64_t total = source.size();
    FUZZ_CHECK(total == merged.totalBytes());
    for (int read = 0; read < 8; ++read) {
        const uint64_t from = total == 0 ? 0 : (uint64_t{in.u16()} << 8 | in.byte()) % (total + 2);
        const size_t want = in.u16() % 20000, split = want == 0 ? 0 : in.u16() % want;
        std::vector<uint8_t> once(want), twice(want);
        const size_t got = source.readAt(once.data(), want, from);
        FUZZ_CHECK(got == static_cast<size_t>(from >= total ? 0 : std::min<uint64_t>(want, total - from)));
        const size_t first = source.readAt(twice.data(), split, from);
        const size_t second = source.readAt(twice.data() + first, want - first, from + first);
        FUZZ_CHECK(first + second == got);
        FUZZ_CHECK(std::equal(once.begin(), once.begin() + static_cast<std::ptrdiff_t>(got), twice.begin()));
    }
    checkRecordChunks(source, merged, bytes, recordsFrom, primary);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    const bool encode = (pick & 0x10) != 0, ownMagic = (pick & 0x20) != 0;
    const uint8_t version = (pick & 0x40) != 0 ? 3 : 2;
    Reader in(data, size, 1);
    switch (pick & 7) {
        case 0: fuzzHeader(in, encode, ownMagic, version); break;
        case 1: fuzzRegionRecord(in, encode, ownMagic, version); break;
        case 2: fuzzSetRecord(in, encode, ownMagic, version); break;
        case 3: fuzzName(data, size, 1); break;
        case 7: fuzzVolumes(in); break;
        default: fuzzContainer(data, size, 1, (pick & 8) != 0); break;
    }
    return 0;
}

// Under libFuzzer: a single allocation above 256 MiB is a finding unless the command line
// sets another limit. libFuzzer reads its flags after this hook, from the arguments it
// leaves behind.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char limit[] = "-malloc_limit_mb=256";
    for (int i = 0; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-malloc_limit_mb=", 17) == 0) return 0;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, limit);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}
