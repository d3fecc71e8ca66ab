/*
 * Turns headers, trailers, region records and set records into their stored bytes and back.
 * Encoding lays the fields out little-endian in a zeroed buffer and adds Reed-Solomon parity;
 * region and set records of version 3 are then cut into checked chunks. Decoding runs the other
 * way: repair first, then magic, version and fields, so a caller gets either a record that passed
 * its checks or an outcome with a problem text. The header has to be decoded before the others,
 * because its version, n, slice size and set record size determine how many bytes they take. The
 * codes are shared and built once, while scratch buffers are made per call.
 */
#include "format/records.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "format/codec.h"
#include "platform/errors.h"

namespace ruxrs {

namespace {

// Header and trailer fields (FORMAT.md "Header and trailer").
constexpr size_t kHVersion = 8, kHKind = 9, kHFlags = 10, kHM = 11, kHPoly = 12, kHRoot = 14,
                 kHN = 15, kHK = 16, kHVolumes = 17, kHVolume = 18, kHLayout = 19, kHSlice = 20, kHLength = 24, kHHash = 32, kHSetPayload = 48,
                 kHReservedTail = 52;
// Bits of the header's flags byte. headerProblem refuses a header with some other bit set, so a
// new flag makes files that older readers reject.
constexpr uint8_t kFlagLengthKnown = 1, kFlagRecoveryFile = 2;
// Byte 19: how a recovery file's records are spread (bit 0: the middle copies).
constexpr uint8_t kLayoutMiddle = 1;

// Region record fields.
constexpr size_t kRVersion = 8, kRKind = 9, kRFlags = 10, kRN = 11, kRIndex = 12, kROffset = 16,
                 kRSlice = 24, kRDataBytes = 28, kRLength = 32, kRReserved = 40;
// Kinds 1 and 2 are the header and the trailer, so region records go on with 3 and set records
// with 4. kFlagLast belongs to the region record's own flags byte and is unrelated to the header
// flag of the same value.
constexpr uint8_t kRegionKind = 3, kFlagLast = 1;

// Set record fields.
constexpr size_t kSVersion = 8, kSKind = 9, kSReserved = 10, kSFiles = 12, kSLength = 16;
constexpr uint8_t kSetKind = 4;

// Little-endian whatever the machine's byte order: put(p, 0x11D, 2) writes 1D 01. Bits of v above
// the given number of bytes are dropped silently, so callers check ranges beforehand.
void put(uint8_t* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads back what put wrote, starting at the highest byte so that each step shifts the earlier
// ones up: 1D 01 gives 0x01, then 0x011D. bytes is at most 8.
uint64_t get(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

uint32_t get32(const uint8_t* p) { return static_cast<uint32_t>(get(p, 4)); }

// True for len 0, which is what the padding check needs when a payload fills its codewords
// exactly.
bool allZero(const uint8_t* p, size_t len) {
    return std::all_of(p, p + len, [](uint8_t b) { return b == 0; });
}

// Reads N bytes at p without a length, so p must already point to a whole repaired record.
template <size_t N>
bool hasMagic(const uint8_t* p, const std::array<uint8_t, N>& magic) {
    return std::equal(magic.begin(), magic.end(), p);
}

// The two codes of the records, built once; a Code is only read after construction, so
// concurrent decodes share them.
struct RecordCodes {
    // Has to stay the first member: members are constructed in the order of declaration, and both
    // codes take the field in their constructors.
    Field field{kFieldPoly};
    Code header{field, kHeaderBytes, kHeaderRecordBytes, kRoot};
    Code record{field, kRecordN, kRecordK, kRoot};
};

// The function-local static is built on the first call, and C++ makes that initialization safe
// when several threads arrive at once. What a decode changes lives in a Scratch made by its
// caller, never in here.
const RecordCodes& codes() {
    static const RecordCodes c;
    return c;
}

// Decodes s.received into s.codeword with the Berlekamp-Massey decoder and accepts the
// result only when it is a codeword: Code::decode takes an unchanged word as one without
// checking, and a record is decoded rarely enough to afford the check. corrected: the
// symbols changed. erased: count positions known to be damaged, or null.
bool decodeWord(const Code& code, Scratch& s, std::vector<uint8_t>& check, int& corrected,
                const int32_t* erased = nullptr, int32_t count = 0) {
    // With erased null and count 0 the decoder looks for errors at unknown positions only.
    const WordResult w = code.decode(DecoderKind::BerlekampMassey, erased, count, s);
    if (!w.repaired) return false;
    // Nothing changed means the word was taken as it came, so its message symbols are encoded
    // again and compared with the whole word. check must hold the code's n symbols, 255 for both
    // codes used here.
    if (w.corrected == 0) {
        code.encode(s.codeword.data(), check.data(), s);
        if (!std::equal(check.begin(), check.end(), s.codeword.begin())) return false;
    }
    // Set on success only. recoverPayload relies on this: a failed attempt leaves its count at 0
    // for the next one.
    corrected = w.corrected;
    return true;
}

// D, the number of codewords: 223 bytes need 1 and 224 need 2. The largest region record, n = 255
// with slices of 65536 bytes, has 48 + 20*255 + 4*255*129 = 136728 bytes and so 614 codewords.
size_t interleaveDepth(uint64_t payload) {
    return static_cast<size_t>((payload + kRecordK - 1) / kRecordK);
}

// The protected bytes of a payload: D interleaved RS(255, 223) codewords, symbol i of
// codeword j at byte i*D + j, so that the zero-padded payload comes first and unchanged.
std::vector<uint8_t> protectPayload(const std::vector<uint8_t>& payload) {
    const size_t depth = interleaveDepth(payload.size());
    const size_t n = kRecordN, k = kRecordK;
    // Sized for whole codewords and zeroed, so the tail between the payload's end and byte
    // 223*depth becomes the padding that decodePayloadRecord later requires to be zero.
    std::vector<uint8_t> out(n * depth, 0);
    std::copy(payload.begin(), payload.end(), out.begin());
    const Code& code = codes().record;
    Scratch s = code.makeScratch();
    for (size_t j = 0; j < depth; ++j) {
        // Gathers codeword j by stepping depth bytes at a time: with depth 2, symbol 3 of codeword
        // 1 is byte 3*2 + 1 = 7. A run of damaged bytes no longer than depth therefore costs a
        // codeword at most one symbol.
        for (size_t i = 0; i < k; ++i) s.message[i] = out[i * depth + j];
        code.encode(s.message.data(), s.codeword.data(), s);
        // Only the parity is written back. The code is systematic, so the first 223 symbols of the
        // codeword are the message already lying in out.
        for (size_t i = k; i < n; ++i) out[i * depth + j] = s.codeword[i];
    }
    return out;
}

// Version 3's chunks: kChunkData bytes, then their check.
std::vector<uint8_t> chunked(const std::vector<uint8_t>& bytes) {
    // Rounded up: one codeword of 255 bytes becomes 3 chunks, holding 124, 124 and 7 bytes. This
    // has to agree with storedRecordBytes, from which the layout takes its offsets.
    const size_t chunks = (bytes.size() + kChunkData - 1) / kChunkData;
    std::vector<uint8_t> out(chunks * kChunkBytes, 0);
    for (size_t c = 0; c < chunks; ++c) {
        uint8_t* chunk = out.data() + c * kChunkBytes;
        // The last chunk may get fewer than 124 bytes. The rest stays zero and is covered by the
        // check as well, so a reader can verify 124 bytes per chunk without knowing where the data
        // ends.
        std::copy_n(bytes.data() + c * kChunkData, std::min<size_t>(kChunkData, bytes.size() - c * kChunkData), chunk);
        put(chunk + kChunkData, sectorCheck(chunk, kChunkData), 4);
    }
    return out;
}

// One copy of a record as read, its protected bytes seen through its chunks: whether each
// byte is trusted (its chunk passed its check; version 2, which has no chunks: every byte).
struct RecordCopy {
    // Checks the chunks once, on construction, so that at and trusted are cheap lookups
    // afterwards. The bytes are not copied: the buffer must outlive this object and hold the whole
    // stored record, chunk padding and checks included.
    RecordCopy(const uint8_t* bytes, size_t protectedSize, uint8_t v) : stored(bytes), version(v) {
        if (version < 3) return;
        for (size_t at = 0; at < protectedSize; at += kChunkData) {
            // at counts protected bytes in steps of 124 while stored chunks lie 128 apart: at =
            // 248 is chunk 2, stored at byte 256.
            const uint8_t* chunk = stored + at / kChunkData * kChunkBytes;
            chunkOk.push_back(sectorCheck(chunk, kChunkData) == static_cast<uint32_t>(get(chunk + kChunkData, 4)) ? 1 : 0);
        }
    }
    // Skips the 4 check bytes of the chunks before p: protected byte 130 is byte 6 of chunk 1 and
    // lies at stored byte 134. Version 2 has no chunks, so p is the offset itself.
    uint8_t at(size_t p) const { return version < 3 ? stored[p] : stored[p / kChunkData * kChunkBytes + p % kChunkData]; }
    bool trusted(size_t p) const { return version < 3 || chunkOk[p / kChunkData] != 0; }
    // Also true for version 2, whose chunkOk stays empty. That says nothing about the bytes, which
    // is why intact asks this for version 3 only.
    bool allTrusted() const { return std::find(chunkOk.begin(), chunkOk.end(), 0) == chunkOk.end(); }
    // The first count protected bytes into out.
    void copyTo(uint8_t* out, size_t count) const {
        if (version < 3) {
            std::copy_n(stored, count, out);
            return;
        }
        // Copies chunk by chunk, leaving out the checks. The last piece is cut to count, which
        // recoverPayload sets to the padded payload and so ends before the parity.
        for (size_t p = 0; p < count; p += kChunkData)
            std::copy_n(stored + p / kChunkData * kChunkBytes, std::min<size_t>(kChunkData, count - p), out + p);
    }
    const uint8_t* stored;
    uint8_t version;
    std::vector<uint8_t> chunkOk;
};

// Codeword j from the copies: each symbol from the first copy that trusts it, erased where
// none does; decoded with those erasures. corrected counts the symbols the first copy could
// not give as well as those decoding changed.
bool decodeTrusted(const Code& code, Scratch& s, std::vector<uint8_t>& check, const std::vector<RecordCopy>& copies,
                   size_t depth, size_t j, int& corrected) {
    // Room for a whole codeword, because the loop below may list all 255 positions before their
    // number is compared with what the code can repair.
    int32_t erased[kRecordN];
    int32_t count = 0, fromOthers = 0;
    for (size_t i = 0; i < static_cast<size_t>(kRecordN); ++i) {
        const RecordCopy* from = nullptr;
        for (const RecordCopy& c : copies)
            if (from == nullptr && c.trusted(i * depth + j)) from = &c;
        // A symbol nobody trusts still gets the first copy's byte, so received is filled
        // throughout; its position goes into erased to tell the decoder not to rely on it.
        s.received[i] = (from != nullptr ? from : &copies[0])->at(i * depth + j);
        if (from == nullptr) erased[count++] = static_cast<int32_t>(i);
        else if (from != &copies[0]) ++fromOthers;
    }
    // The 32 parity symbols allow at most 32 erasures, and two of them are used up by an error at
    // an unknown position: with 10 erasures, 11 further errors can still be corrected. Beyond 32
    // the decoder isn't called.
    if (count > kRecordN - kRecordK || !decodeWord(code, s, check, corrected, erased, count)) return false;
    corrected += fromOthers;
    return true;
}

// Whether a copy is intact, so that the common case needs no decoding: in version 3, every
// chunk passes its check (a damaged chunk passes with a chance of about 2^-32, and what a
// record says is checked again by the slices' hashes); in version 2, every codeword is one,
// checked by one shard call, the protected bytes being n shards of depth bytes (symbol i of
// codeword j at byte i*depth + j).
bool intact(const Code& code, const RecordCopy& copy, size_t depth) {
    if (copy.version >= 3) return copy.allTrusted();
    int32_t size = 0;
    // The check needs a work buffer whose size depends on the code, so it is asked for first.
    checkStatus(ruxsRSCheckShardsGetBufferSize_8u(code.decoderContext(), &size), "ruxsRSCheckShardsGetBufferSize_8u");
    std::vector<uint8_t> work(static_cast<size_t>(size));
    std::vector<const uint8_t*> shards;
    // The interleaving makes this possible without copying: symbol i of the depth codewords lies
    // in one run starting at i*depth, which is exactly shard i.
    for (size_t i = 0; i < static_cast<size_t>(kRecordN); ++i) shards.push_back(copy.stored + i * depth);
    std::vector<uint8_t> map((depth + 7) / 8);
    int32_t bad = 0, first = -1;
    checkStatus(ruxsRSCheckShards_8u(shards.data(), static_cast<int32_t>(depth), &bad, &first, map.data(),
                                     code.decoderContext(), work.data()),
                "ruxsRSCheckShards_8u");
    return bad == 0;
}

// Codeword j from one copy alone, for errors only.
bool decodeAlone(const Code& code, Scratch& s, std::vector<uint8_t>& check, const RecordCopy& copy, size_t depth,
                 size_t j, int& corrected) {
    // Ignores the chunk checks. Without erasures RS(255, 223) corrects at most 16 wrong symbols in
    // a codeword, but their positions need not be known.
    for (size_t i = 0; i < static_cast<size_t>(kRecordN); ++i) s.received[i] = copy.at(i * depth + j);
    return decodeWord(code, s, check, corrected);
}

// The zero-padded payload (D*223 bytes) of a record of payload bytes, each codeword taken
// from the symbols the copies trust, or from one copy alone where that fails. False when
// some codeword is repaired by none of these.
bool recoverPayload(const CopyList& stored, uint64_t payload, uint8_t version, std::vector<uint8_t>& out,
                    int& corrected) {
    const size_t depth = interleaveDepth(payload);
    const size_t size = static_cast<size_t>(protectedBytes(payload));
    const Code& code = codes().record;
    // Padding included, so that the caller can check it. For a payload of 7188 bytes this is
    // 33*223 = 7359.
    out.assign(kRecordK * depth, 0);
    corrected = 0;
    // The first copy must not be null; decodePayloadRecord makes sure of it. The other copies are
    // wrapped only when this one is damaged, since wrapping a version 3 copy computes its chunk
    // checks.
    std::vector<RecordCopy> copies{RecordCopy(stored[0], size, version)};
    if (intact(code, copies[0], depth)) {
        copies[0].copyTo(out.data(), out.size());
        return true;
    }
    // Null stands for a copy the caller does not have. The order is kept, so earlier copies are
    // preferred for a symbol that several of them trust.
    for (size_t c = 1; c < stored.size(); ++c)
        if (stored[c] != nullptr) copies.emplace_back(stored[c], size, version);
    Scratch s = code.makeScratch();
    std::vector<uint8_t> check(kRecordN);
    // Codewords are repaired one by one, so a record can be recovered although none of its copies
    // could be repaired alone: codeword 0 may come from one copy and codeword 1 from another.
    for (size_t j = 0; j < depth; ++j) {
        int fixed = 0;
        // A failed chunk marks 124 bytes as erased even if one of them is wrong. In a record of
        // one codeword that is far above the limit of 32, unless another copy supplies them, and
        // then decoding for errors alone may still succeed. Version 2 has no chunk checks and goes
        // straight to the single copies.
        bool repaired = version >= 3 && decodeTrusted(code, s, check, copies, depth, j, fixed);
        for (size_t c = 0; c < copies.size() && !repaired; ++c)
            repaired = decodeAlone(code, s, check, copies[c], depth, j, fixed);
        // One codeword lost means the record is lost. out is then filled in part and must not be
        // used.
        if (!repaired) return false;
        corrected += fixed;
        // Puts the message symbols back at their interleaved places, which restores the payload in
        // its original order.
        for (size_t i = 0; i < static_cast<size_t>(kRecordK); ++i) out[i * depth + j] = s.codeword[i];
    }
    return true;
}

// The stored bytes of a record of this version.
std::vector<uint8_t> sealPayload(const std::vector<uint8_t>& payload) { return chunked(protectPayload(payload)); }

bool readable(uint8_t version) { return version >= kOldestVersion && version <= kFormatVersion; }

std::string unsupported(const char* what, uint8_t version) {
    return std::string("unsupported ") + what + " of format version " + std::to_string(version) +
           " (this ruxrs reads versions " + std::to_string(kOldestVersion) + " to " +
           std::to_string(kFormatVersion) + ")";
}

// A name as a message shows it: printable ASCII as is, other bytes as \xNN, at most 80.
std::string shown(const std::string& name) {
    // Names come from the file being read, so control bytes must not reach the terminal as they
    // are. Quotes and backslashes are escaped too, which keeps the end of the name and the escapes
    // unambiguous.
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    size_t count = 0;
    for (char c : name) {
        // Counts bytes of the name, not characters written: 80 escaped bytes take 320 characters.
        if (++count > 80) {
            out += "...";
            break;
        }
        // char may be signed; without the cast a byte from 0x80 up would become a negative index
        // into hex.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out + "\"";
}

// Checks the fields in turn and stores them in r as it goes; returns the first problem, or "" when
// there is none. r.version must be set before the call, since volumes and middle copies are
// allowed from version 3 on only. After a problem r is filled in part, and decodeHeader drops it.
std::string headerProblem(const uint8_t* rec, HeaderRecord& r) {
    const uint8_t kind = rec[kHKind];
    if (kind != static_cast<uint8_t>(HeaderKind::Header) &&
        kind != static_cast<uint8_t>(HeaderKind::Trailer))
        return "invalid header: kind " + std::to_string(kind) + " is neither 1 (header) nor 2 (trailer)";
    r.kind = static_cast<HeaderKind>(kind);
    const std::string what = r.kind == HeaderKind::Header ? "invalid header: " : "invalid trailer: ";
    const uint8_t flags = rec[kHFlags];
    if ((flags & ~(kFlagLengthKnown | kFlagRecoveryFile)) != 0)
        return what + "unknown flags " + std::to_string(flags);
    r.lengthKnown = (flags & kFlagLengthKnown) != 0;
    r.recoveryFile = (flags & kFlagRecoveryFile) != 0;
    if (rec[kHM] != 8) return what + "symbol size " + std::to_string(rec[kHM]) + " is not 8 bits";
    const auto poly = static_cast<uint16_t>(get(rec + kHPoly, 2));
    if (poly != kFieldPoly) return what + "field polynomial " + std::to_string(poly) + " is not 0x11D";
    if (rec[kHRoot] != kRoot) return what + "root element " + std::to_string(rec[kHRoot]) + " is not 2";
    r.n = rec[kHN];
    r.k = rec[kHK];
    // Both values come from single bytes, so n needs no upper check. k < n leaves at least one
    // parity slice.
    if (r.n < 2) return what + "code length n = " + std::to_string(r.n) + " is not in 2..255";
    if (r.k < 1 || r.k >= r.n)
        return what + "message length k = " + std::to_string(r.k) + " is not in 1..n-1";
    r.volumes = rec[kHVolumes];
    r.volume = rec[kHVolume];
    // Parity slice j goes to volume j mod count, so more volumes than parity slices would leave
    // some without any: n = 255 and k = 223 allow up to 32. A count of 0 means not split, and then
    // the index must be 0 too.
    if (r.volumes > r.n - r.k) return what + std::to_string(r.volumes) + " volumes of " + std::to_string(r.n - r.k) + " parity slices";
    if (r.volumes == 0 ? r.volume != 0 : r.volume >= r.volumes)
        return what + "volume index " + std::to_string(r.volume) + " of " + std::to_string(r.volumes);
    if (r.volumes != 0 && !r.recoveryFile) return what + "a container in volumes";
    if (r.volumes != 0 && r.version < 3) return what + "volumes in format version " + std::to_string(r.version);
    if ((rec[kHLayout] & ~kLayoutMiddle) != 0) return what + "unknown layout " + std::to_string(rec[kHLayout]);
    r.middleCopies = (rec[kHLayout] & kLayoutMiddle) != 0;
    if (r.middleCopies && (!r.recoveryFile || r.version < 3))
        return what + "middle copies outside a version 3 recovery file";
    // Bytes 52 to 126. Requiring zeros keeps them free for later use: a reader of today refuses a
    // file that gives them a meaning it does not know.
    if (!allZero(rec + kHReservedTail, kHeaderRecordBytes - kHReservedTail))
        return what + "reserved bytes are not zero";
    r.fullSlice = get32(rec + kHSlice);
    if (r.fullSlice < 1 || r.fullSlice > kMaxSlice)
        return what + "slice size " + std::to_string(r.fullSlice) + " is not in 1..65536";
    r.length = get(rec + kHLength, 8);
    std::copy_n(rec + kHHash, r.dataHash.size(), r.dataHash.begin());
    // A header may be written before the length is known, but the trailer must then supply it.
    // Length and hash have to be zero in such a header, so that it cannot carry values that look
    // valid.
    if (!r.lengthKnown) {
        if (r.kind == HeaderKind::Trailer) return what + "the length is not recorded";
        if (r.length != 0 || !allZero(r.dataHash.data(), r.dataHash.size()))
            return what + "a length or data hash is set although not recorded";
    }
    // Sizes the set record, which a recovery file has and a container has not. The bounds are
    // applied here so that a reader has a plausible size before it looks for that record.
    r.setPayload = get32(rec + kHSetPayload);
    if (!r.recoveryFile && r.setPayload != 0)
        return what + "a container has a set record size";
    if (r.recoveryFile && (r.setPayload < kMinSetPayload || r.setPayload > kMaxSetPayload))
        return what + "set record size " + std::to_string(r.setPayload) + " is not in " +
               std::to_string(kMinSetPayload) + ".." + std::to_string(kMaxSetPayload);
    return {};
}

// The table of sector checks of a version 3 record, after the slices' entries.
void readSectors(const uint8_t* table, const RecordShape& shape, RegionRecord& r) {
    // Zero for version 2, so that the table is empty and nothing is read. Otherwise it follows
    // from the header's full slice size, not from this region's slice: 1000 bytes give 2 + 1 = 3
    // entries, the extra one for slices that do not begin on a sector boundary.
    r.sectorsPerSlice = shape.sectorsPerSlice();
    r.sectors.resize(static_cast<size_t>(r.sectorsPerSlice) * static_cast<size_t>(shape.n));
    for (size_t i = 0; i < r.sectors.size(); ++i) r.sectors[i] = get32(table + i * kSectorCheckBytes);
}

// rec must hold regionRecordPayload(shape) bytes. The record's own version and n are compared with
// the shape before the tables are read, because the tables' size and place were derived from that
// shape.
std::string regionProblem(const uint8_t* rec, const RecordShape& shape, RegionRecord& r) {
    const int n = shape.n;
    const std::string what = "invalid region record: ";
    if (rec[kRVersion] != shape.version)
        return what + "format version " + std::to_string(rec[kRVersion]) + " where the header has " +
               std::to_string(shape.version);
    r.version = shape.version;
    if (rec[kRKind] != kRegionKind)
        return what + "kind " + std::to_string(rec[kRKind]) + " is not 3";
    const uint8_t flags = rec[kRFlags];
    if ((flags & ~kFlagLast) != 0) return what + "unknown flags " + std::to_string(flags);
    r.last = (flags & kFlagLast) != 0;
    if (rec[kRN] != n)
        return what + "code length n = " + std::to_string(rec[kRN]) + " where the header has " +
               std::to_string(n);
    r.n = n;
    r.index = get32(rec + kRIndex);
    r.dataOffset = get(rec + kROffset, 8);
    r.slice = get32(rec + kRSlice);
    r.dataBytes = get32(rec + kRDataBytes);
    r.length = get(rec + kRLength, 8);
    if (r.slice < 1 || r.slice > kMaxSlice)
        return what + "slice size " + std::to_string(r.slice) + " is not in 1..65536";
    // The table has entries for slices of up to fullSlice bytes, so a larger slice could have
    // sectors without a check.
    if (shape.version >= 3 && r.slice > shape.fullSlice)
        return what + "slice size " + std::to_string(r.slice) + " is above the header's " +
               std::to_string(shape.fullSlice);
    // k < n, so a region holds at most (n - 1)*s data bytes.
    const uint64_t most = static_cast<uint64_t>(n - 1) * r.slice;
    // k is not part of this record, so the bound uses the largest k that n allows. At n = 255 and
    // slices of 65536 bytes it is 254*65536 = 16646144.
    if (r.dataBytes < 1 || r.dataBytes > most)
        return what + "data bytes " + std::to_string(r.dataBytes) + " is not in 1.." +
               std::to_string(most);
    if (!allZero(rec + kRReserved, kRegionRecordFixed - kRReserved))
        return what + "reserved bytes are not zero";
    // The overflow test comes first in the condition, so the sum is formed only when it fits 64
    // bits.
    if (r.last) {
        // The last region ends the data.
        if (r.dataOffset > UINT64_MAX - r.dataBytes || r.dataOffset + r.dataBytes != r.length)
            return what + "the last region does not end at the data's length";
    } else {
        // With k absent from the record, dataBytes itself stands for k*S: at k = 223 and slices of
        // 4096 bytes it is 913408, and region 3 must begin at 2740224. The product is taken in 64
        // bits since both factors may use 32.
        if (r.length != 0) return what + "a region other than the last records a length";
        // Every other region holds k full slices and begins at index*k*S.
        if (r.dataBytes % r.slice != 0 ||
            r.dataOffset != static_cast<uint64_t>(r.index) * r.dataBytes)
            return what + "offset and size do not fit a full region";
    }
    // Needed for a single region that is also the last one, as the branch above does not tie its
    // offset to its index.
    if (r.index == 0 && r.dataOffset != 0) return what + "the first region does not begin at 0";
    r.slices.clear();
    const uint8_t* e = rec + kRegionRecordFixed;
    for (int i = 0; i < n; ++i, e += kSliceEntryBytes) {
        SliceId id;
        std::copy_n(e, kHashBytes, id.hash.begin());
        id.fingerprint = get32(e + kHashBytes);
        r.slices.push_back(id);
    }
    // The loop has moved e past the n slice entries, to the start of the sector table.
    readSectors(e, shape, r);
    return {};
}

// Walks the entries, whose sizes vary with their names, keeping at within payload. Magic and
// version are checked by decodePayloadRecord, as is the padding after the payload.
std::string setProblem(const uint8_t* rec, uint32_t payload, SetRecord& r) {
    const std::string what = "invalid set record: ";
    if (rec[kSKind] != kSetKind) return what + "kind " + std::to_string(rec[kSKind]) + " is not 4";
    if (!allZero(rec + kSReserved, kSFiles - kSReserved)) return what + "reserved bytes are not zero";
    const uint32_t files = get32(rec + kSFiles);
    const uint64_t length = get(rec + kSLength, 8);
    if (files < 1 || files > kMaxFiles)
        return what + "file count " + std::to_string(files) + " is not in 1..65536";
    r.files.clear();
    // Every entry is checked against the bytes present before it is kept.
    size_t at = kSetRecordFixed;
    uint64_t sum = 0;
    for (uint32_t f = 0; f < files; ++f) {
        const std::string entry = "file " + std::to_string(f + 1) + " of " + std::to_string(files);
        // at moves only after a check that enough bytes are left, so this unsigned subtraction
        // does not wrap from one entry to the next. An entry begins with 8 bytes of file length
        // and 2 of name length.
        if (payload - at < kSetEntryFixed) return what + "it ends within the entry of " + entry;
        const uint64_t fileLength = get(rec + at, 8);
        const auto nameBytes = static_cast<size_t>(get(rec + at + 8, 2));
        at += kSetEntryFixed;
        if (nameBytes < 1 || nameBytes > static_cast<size_t>(kMaxNameBytes))
            return what + "the name of " + entry + " has " + std::to_string(nameBytes) +
                   " bytes, not 1..4096";
        if (payload - at < nameBytes) return what + "it ends within the name of " + entry;
        SetFile file;
        file.name.assign(reinterpret_cast<const char*>(rec + at), nameBytes);
        file.length = fileLength;
        at += nameBytes;
        // A repaired record only shows that the bytes are as they were written, not what names
        // they hold, so names are judged again on reading.
        const std::string unsafe = unsafeNameProblem(file.name);
        if (!unsafe.empty())
            return what + "the name " + shown(file.name) + " of " + entry + " is unsafe: " + unsafe;
        // Tested before adding; a wrapped sum could otherwise match the recorded length by chance.
        if (fileLength > UINT64_MAX - sum) return what + "the file lengths overflow";
        sum += fileLength;
        r.files.push_back(std::move(file));
    }
    // The entries must use up the payload exactly, which ties the header's set record size to the
    // file count.
    if (at != payload)
        return what + std::to_string(payload - at) + " bytes follow the last file";
    if (sum != length)
        return what + "the files' lengths add up to " + std::to_string(sum) + ", not " +
               std::to_string(length);
    return {};
}

}  // namespace

// Serves header and trailer, which differ in r.kind and in whether the length may be missing. The
// buffer starts zeroed, so reserved bytes are written as headerProblem expects them. The values of
// r are not checked here.
std::array<uint8_t, kHeaderBytes> encodeHeader(const HeaderRecord& r) {
    uint8_t rec[kHeaderRecordBytes] = {};
    std::copy(kHeaderMagic.begin(), kHeaderMagic.end(), rec);
    rec[kHVersion] = r.version;
    rec[kHKind] = static_cast<uint8_t>(r.kind);
    rec[kHFlags] = static_cast<uint8_t>((r.lengthKnown ? kFlagLengthKnown : 0) |
                                        (r.recoveryFile ? kFlagRecoveryFile : 0));
    rec[kHM] = 8;
    put(rec + kHPoly, kFieldPoly, 2);
    rec[kHRoot] = kRoot;
    rec[kHN] = static_cast<uint8_t>(r.n);
    rec[kHK] = static_cast<uint8_t>(r.k);
    rec[kHVolumes] = static_cast<uint8_t>(r.volumes);
    rec[kHVolume] = static_cast<uint8_t>(r.volume);
    rec[kHLayout] = r.middleCopies ? kLayoutMiddle : 0;
    put(rec + kHSlice, r.fullSlice, 4);
    // When the length is unknown, its field and the hash stay zero whatever r holds; headerProblem
    // refuses such a header otherwise.
    if (r.lengthKnown) {
        put(rec + kHLength, r.length, 8);
        std::copy(r.dataHash.begin(), r.dataHash.end(), rec + kHHash);
    }
    put(rec + kHSetPayload, r.setPayload, 4);

    std::array<uint8_t, kHeaderBytes> out{};
    const Code& code = codes().header;
    Scratch s = code.makeScratch();
    code.encode(rec, out.data(), s);
    return out;
}

// Reads exactly 255 bytes. With 128 parity symbols up to 64 wrong bytes are corrected. When the
// word cannot be repaired or lacks the magic, d is returned with its initial outcome and no
// problem text, so a caller can try another place.
Decoded<HeaderRecord> decodeHeader(const uint8_t* bytes) {
    Decoded<HeaderRecord> d;
    const Code& code = codes().header;
    Scratch s = code.makeScratch();
    std::vector<uint8_t> check(kHeaderBytes);
    std::copy_n(bytes, kHeaderBytes, s.received.data());
    int corrected = 0;
    if (!decodeWord(code, s, check, corrected)) return d;
    const uint8_t* rec = s.codeword.data();
    // Looked at after the repair, so damage to the magic bytes themselves does not hide a header.
    if (!hasMagic(rec, kHeaderMagic)) return d;
    d.corrected = corrected;
    // The version comes before the other fields, because their meaning is known for the readable
    // versions only.
    if (!readable(rec[kHVersion])) {
        d.outcome = RecordOutcome::Unsupported;
        d.problem = unsupported("header", rec[kHVersion]);
        return d;
    }
    HeaderRecord r;
    r.version = rec[kHVersion];
    d.problem = headerProblem(rec, r);
    if (!d.problem.empty()) {
        d.outcome = RecordOutcome::Invalid;
        return d;
    }
    d.outcome = RecordOutcome::Ok;
    d.record = r;
    return d;
}

std::vector<uint8_t> encodeRegionRecord(const RegionRecord& r, uint32_t fullSlice) {
    const RecordShape shape = r.shape(fullSlice);
    // The buffer below is sized from n and the shape, while the loops run over the vectors; a
    // mismatch would write past its end or leave entries zero.
    if (r.n < 2 || r.n > kRecordN || r.slices.size() != static_cast<size_t>(r.n) ||
        r.sectors.size() != static_cast<size_t>(shape.sectorsPerSlice()) * static_cast<size_t>(r.n))
        throw ToolError("internal error: a region record of n = " + std::to_string(r.n) + " with " +
                        std::to_string(r.slices.size()) + " slices and " + std::to_string(r.sectors.size()) +
                        " sector checks");
    std::vector<uint8_t> rec(regionRecordPayload(shape), 0);
    std::copy(kRegionMagic.begin(), kRegionMagic.end(), rec.begin());
    rec[kRVersion] = r.version;
    rec[kRKind] = kRegionKind;
    rec[kRFlags] = r.last ? kFlagLast : 0;
    rec[kRN] = static_cast<uint8_t>(r.n);
    put(rec.data() + kRIndex, r.index, 4);
    put(rec.data() + kROffset, r.dataOffset, 8);
    put(rec.data() + kRSlice, r.slice, 4);
    put(rec.data() + kRDataBytes, r.dataBytes, 4);
    // Must be 0 unless this is the last region, or regionProblem refuses the record on reading.
    put(rec.data() + kRLength, r.length, 8);
    uint8_t* e = rec.data() + kRegionRecordFixed;
    for (const SliceId& id : r.slices) {
        std::copy(id.hash.begin(), id.hash.end(), e);
        put(e + kHashBytes, id.fingerprint, 4);
        e += kSliceEntryBytes;
    }
    for (uint32_t check : r.sectors) {
        put(e, check, kSectorCheckBytes);
        e += kSectorCheckBytes;
    }
    return r.version >= 3 ? sealPayload(rec) : protectPayload(rec);
}

// The steps every payload record goes through once its size is known: repair from either
// of the copies, magic, version, the fields (parse gives the problem, empty when none), zero padding.
template <typename R, typename Parse>
Decoded<R> decodePayloadRecord(const CopyList& copies, uint32_t payload, uint8_t version,
                               const std::array<uint8_t, 8>& magic, size_t versionAt,
                               const char* what, Parse&& parse) {
    Decoded<R> d;
    std::vector<uint8_t> rec;
    int corrected = 0;
    // The order of the conditions matters: copies[0] is read only if there is one, and rec is
    // empty until recoverPayload has filled it. Failure leaves the initial outcome, as in
    // decodeHeader.
    if (copies.empty() || copies[0] == nullptr || !recoverPayload(copies, payload, version, rec, corrected) || !hasMagic(rec.data(), magic))
        return d;
    // Set before the version and field checks, so the count of repaired symbols is reported with a
    // refused record too.
    d.corrected = corrected;
    if (!readable(rec[versionAt])) {
        d.outcome = RecordOutcome::Unsupported;
        d.problem = unsupported(what, rec[versionAt]);
        return d;
    }
    R r;
    d.problem = parse(rec.data(), r);
    // Bytes between the payload and the end of its last codeword's message: for 7188 bytes in 33
    // codewords, 7359 - 7188 = 171. Checked only if parse found no problem, to keep the first
    // message.
    if (d.problem.empty() && !allZero(rec.data() + payload, rec.size() - payload))
        d.problem = std::string("invalid ") + what + ": padding bytes are not zero";
    if (!d.problem.empty()) {
        d.outcome = RecordOutcome::Invalid;
        return d;
    }
    d.outcome = RecordOutcome::Ok;
    d.record = std::move(r);
    return d;
}

// second may be null when there is one copy only.
Decoded<RegionRecord> decodeRegionRecord(const uint8_t* bytes, const uint8_t* second, const RecordShape& shape) {
    return decodeRegionRecord(CopyList{bytes, second}, shape);
}

Decoded<RegionRecord> decodeRegionRecord(const CopyList& copies, const RecordShape& shape) {
    Decoded<RegionRecord> d;
    // Checked before regionRecordPayload, which computes the size to read and allocate from these
    // values. A shape built from a header that decodeHeader accepted passes.
    if (shape.n < 2 || shape.n > kRecordN || !readable(shape.version) || shape.fullSlice < 1 ||
        shape.fullSlice > kMaxSlice) {
        d.outcome = RecordOutcome::Invalid;
        d.problem = "invalid region record: code length n = " + std::to_string(shape.n) + ", version " +
                    std::to_string(shape.version) + ", slice size " + std::to_string(shape.fullSlice);
        return d;
    }
    return decodePayloadRecord<RegionRecord>(
        copies, regionRecordPayload(shape), shape.version, kRegionMagic, kRVersion, "region record",
        [&shape](const uint8_t* rec, RegionRecord& r) { return regionProblem(rec, shape, r); });
}

// Cannot wrap for a decoded record, since setProblem has refused lengths whose sum does not fit.
uint64_t SetRecord::totalLength() const {
    uint64_t sum = 0;
    for (const SetFile& f : files) sum += f.length;
    return sum;
}

uint32_t setRecordPayload(const SetRecord& r) {
    uint64_t bytes = kSetRecordFixed;
    for (const SetFile& f : r.files) bytes += kSetEntryFixed + static_cast<uint64_t>(f.name.size());
    // Clamped, not truncated, so that an oversized set does not come out as a small size. Within
    // the limits on files and names it has no effect: 65536 names of 4096 bytes are 2^28 bytes.
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

std::vector<uint8_t> encodeSetRecord(const SetRecord& r, uint8_t version) {
    if (r.files.empty() || r.files.size() > kMaxFiles)
        throw ToolError("internal error: a set record of " + std::to_string(r.files.size()) + " files");
    std::vector<uint8_t> rec(setRecordPayload(r), 0);
    std::copy(kSetMagic.begin(), kSetMagic.end(), rec.begin());
    rec[kSVersion] = version;
    rec[kSKind] = kSetKind;
    put(rec.data() + kSFiles, r.files.size(), 4);
    put(rec.data() + kSLength, r.totalLength(), 8);
    size_t at = kSetRecordFixed;
    for (const SetFile& f : r.files) {
        // The name's length field has 2 bytes, and setProblem accepts 1 to 4096. The buffer was
        // sized from these same names, so the copy below stays inside it.
        if (f.name.empty() || f.name.size() > static_cast<size_t>(kMaxNameBytes))
            throw ToolError("internal error: a file name of " + std::to_string(f.name.size()) +
                            " bytes in a set record");
        put(rec.data() + at, f.length, 8);
        put(rec.data() + at + 8, f.name.size(), 2);
        std::memcpy(rec.data() + at + kSetEntryFixed, f.name.data(), f.name.size());
        at += kSetEntryFixed + f.name.size();
    }
    return version >= 3 ? sealPayload(rec) : protectPayload(rec);
}

Decoded<SetRecord> decodeSetRecord(const uint8_t* bytes, const uint8_t* second, uint32_t payload,
                                   uint8_t version) {
    return decodeSetRecord(CopyList{bytes, second}, payload, version);
}

Decoded<SetRecord> decodeSetRecord(const CopyList& copies, uint32_t payload, uint8_t version) {
    Decoded<SetRecord> d;
    // The size comes from the caller, so it is bounded before buffers are allocated from it.
    if (payload < kMinSetPayload || payload > kMaxSetPayload) {
        d.outcome = RecordOutcome::Invalid;
        d.problem = "invalid set record: size " + std::to_string(payload) + " is not in " +
                    std::to_string(kMinSetPayload) + ".." + std::to_string(kMaxSetPayload);
        return d;
    }
    return decodePayloadRecord<SetRecord>(
        copies, payload, version, kSetMagic, kSVersion, "set record",
        [payload](const uint8_t* rec, SetRecord& r) { return setProblem(rec, payload, r); });
}

// Judges the text of the name alone, without touching the file system. Returns "" for a name it
// accepts, otherwise a phrase that completes a message. The test for an empty name comes first
// because name[0] is read below.
std::string unsafeNameProblem(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (name.find('\0') != std::string::npos) return "it holds a zero byte";
    // A backslash separates directories on Windows, so a name holding one would mean different
    // paths on different systems.
    if (name.find('\\') != std::string::npos) return "it holds a backslash";
    if (name[0] == '/') return "it is an absolute path";
    const auto c = static_cast<unsigned char>(name[0]);
    if (name.size() >= 2 && name[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return "it begins with a drive letter";
    size_t begin = 0;
    while (true) {
        // find gives npos after the last slash, and min turns that into the name's end. "a/" is
        // refused for an empty last component: begin is then 2, equal to the size, and the part
        // has length 0.
        const size_t end = std::min(name.find('/', begin), name.size());
        const std::string_view part(name.data() + begin, end - begin);
        if (part.empty()) return "it has an empty component";
        // Compares whole components, so "a/../b" is refused while "a..b" and "..." pass.
        if (part == "." || part == "..") return "it has a \"" + std::string(part) + "\" component";
        if (end == name.size()) return {};
        begin = end + 1;
    }
}

}  // namespace ruxrs
