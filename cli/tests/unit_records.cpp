// The protected records against records forged here from the documented byte layout and
// sealed with the library's per-codeword encoder through a separate interleaver, so that
// both the layout and the interleaving are checked, not only that decode undoes encode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

// xxHash compiled in here alone, as the tool does, for the chunks' checks.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "format/codec.h"
#include "format/records.h"
#include "format/slice_hash.h"

using namespace ruxrs;

namespace {

using Bytes = std::vector<uint8_t>;
using Mutation = std::function<void(Bytes&)>;

const Code& headerCode() {
    static const Field field(0x11D);
    static const Code code(field, 255, 127, 2);
    return code;
}

const Code& recordCode() {
    static const Field field(0x11D);
    static const Code code(field, 255, 223, 2);
    return code;
}

void put(Bytes& b, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void putMagic(Bytes& b, const char* tag) {
    const uint8_t m[8] = {0x89, 'R', 'U', 'X', static_cast<uint8_t>(tag[0]),
                          static_cast<uint8_t>(tag[1]), 0x0D, 0x0A};
    std::copy(m, m + 8, b.begin());
}

// One RS(255, 127) codeword whose message is the 127-byte record.
Bytes sealHeader(const Bytes& rec) {
    const Code& code = headerCode();
    Scratch s = code.makeScratch();
    Bytes out(255);
    code.encode(rec.data(), out.data(), s);
    return out;
}

// D = ceil(P/223) interleaved RS(255, 223) codewords: symbol i of codeword j at i*D + j.
Bytes sealPayload(const Bytes& payload) {
    const size_t depth = (payload.size() + 222) / 223;
    Bytes padded(depth * 223, 0), out(depth * 255, 0);
    std::copy(payload.begin(), payload.end(), padded.begin());
    const Code& code = recordCode();
    Scratch s = code.makeScratch();
    for (size_t j = 0; j < depth; ++j) {
        Bytes message(223), word(255);
        for (size_t i = 0; i < 223; ++i) message[i] = padded[i * depth + j];
        code.encode(message.data(), word.data(), s);
        for (size_t i = 0; i < 255; ++i) out[i * depth + j] = word[i];
    }
    return out;
}

// Version 3 stores those bytes in chunks of 124 followed by the low 32 bits of XXH3-64 of
// the (zero-padded) 124, little-endian.
Bytes chunk(const Bytes& sealed) {
    Bytes out;
    for (size_t at = 0; at < sealed.size(); at += 124) {
        Bytes piece(sealed.begin() + static_cast<std::ptrdiff_t>(at),
                    sealed.begin() + static_cast<std::ptrdiff_t>(std::min(sealed.size(), at + 124)));
        piece.resize(124, 0);
        const uint64_t check = XXH3_64bits(piece.data(), piece.size());
        for (int i = 0; i < 4; ++i) piece.push_back(static_cast<uint8_t>(check >> (8 * i)));
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

Hash128 someHash(std::mt19937& rng) {
    Hash128 h;
    for (auto& b : h) b = static_cast<uint8_t>(rng());
    return h;
}

// The 127 bytes of a header record at the documented offsets.
Bytes forgeHeader(const HeaderRecord& r, uint8_t version = 3) {
    Bytes b(127, 0);
    putMagic(b, "RS");
    b[8] = version;
    b[9] = static_cast<uint8_t>(r.kind);
    b[10] = static_cast<uint8_t>((r.lengthKnown ? 1 : 0) | (r.recoveryFile ? 2 : 0));
    b[11] = 8;
    put(b, 12, 0x11D, 2);
    b[14] = 2;
    b[15] = static_cast<uint8_t>(r.n);
    b[16] = static_cast<uint8_t>(r.k);
    b[17] = static_cast<uint8_t>(r.volumes);
    b[18] = static_cast<uint8_t>(r.volume);
    b[19] = r.middleCopies ? 1 : 0;
    put(b, 20, r.fullSlice, 4);
    put(b, 24, r.length, 8);
    std::copy(r.dataHash.begin(), r.dataHash.end(), b.begin() + 32);
    put(b, 48, r.setPayload, 4);
    return b;
}

Bytes forgeRegion(const RegionRecord& r, uint8_t version = 2) {
    Bytes b(48 + 20 * static_cast<size_t>(r.n) + 4 * r.sectors.size(), 0);
    putMagic(b, "RG");
    b[8] = version;
    b[9] = 3;
    b[10] = r.last ? 1 : 0;
    b[11] = static_cast<uint8_t>(r.n);
    put(b, 12, r.index, 4);
    put(b, 16, r.dataOffset, 8);
    put(b, 24, r.slice, 4);
    put(b, 28, r.dataBytes, 4);
    put(b, 32, r.length, 8);
    for (size_t i = 0; i < r.slices.size(); ++i) {
        std::copy(r.slices[i].hash.begin(), r.slices[i].hash.end(), b.begin() + 48 + 20 * static_cast<std::ptrdiff_t>(i));
        put(b, 48 + 20 * i + 16, r.slices[i].fingerprint, 4);
    }
    for (size_t i = 0; i < r.sectors.size(); ++i) put(b, 48 + 20 * r.slices.size() + 4 * i, r.sectors[i], 4);
    return b;
}

Bytes forgeSet(const SetRecord& r, uint8_t version = 2) {
    Bytes b(24, 0);
    putMagic(b, "ST");
    b[8] = version;
    b[9] = 4;
    put(b, 12, r.files.size(), 4);
    put(b, 16, r.totalLength(), 8);
    for (const SetFile& f : r.files) {
        const size_t at = b.size();
        b.resize(at + 10);
        put(b, at, f.length, 8);
        put(b, at + 8, f.name.size(), 2);
        b.insert(b.end(), f.name.begin(), f.name.end());
    }
    return b;
}

HeaderRecord containerHeader() {
    HeaderRecord r;
    r.n = 255;
    r.k = 223;
    r.fullSlice = 60000;
    r.length = 0x123456789Aull;
    std::mt19937 rng(5);
    r.dataHash = someHash(rng);
    return r;
}

// The shape of the version 2 records below, and of version 3 ones with slices of 4096 bytes.
RecordShape v2(int n) { return {2, n, 1}; }
RecordShape v3(int n) { return {3, n, 4096}; }

RegionRecord someRegion(int n, std::mt19937& rng) {
    RegionRecord r;
    r.version = 2;
    r.index = 7;
    r.n = n;
    r.slice = 4096;
    r.dataBytes = static_cast<uint32_t>(n - 1) * 4096;
    r.dataOffset = 7ull * r.dataBytes;
    for (int i = 0; i < n; ++i) r.slices.push_back({someHash(rng), static_cast<uint32_t>(rng())});
    return r;
}

SetRecord someSet() {
    SetRecord r;
    r.files = {{"a", 0}, {"dir/sub/file.bin", 1ull << 40}, {"\xC3\xA9t\xC3\xA9.txt", 12345},
               {std::string(4096, 'n'), 1}};
    for (int i = 0; i < 300; ++i) r.files.push_back({"many/f" + std::to_string(i), static_cast<uint64_t>(i)});
    return r;
}

// Damages count distinct bytes of word, each changed to another value.
std::vector<size_t> damage(uint8_t* word, size_t size, size_t count, std::mt19937& rng) {
    std::vector<size_t> all(size);
    for (size_t i = 0; i < size; ++i) all[i] = i;
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(count);
    for (size_t p : all) word[p] ^= static_cast<uint8_t>(1 + rng() % 255);
    return all;
}

// Damages 40 symbols of codeword j of a record of depth codewords: beyond its 16.
void destroyCodeword(Bytes& b, size_t depth, size_t j, std::mt19937& rng) {
    std::vector<uint8_t> word(255);
    for (size_t p : damage(word.data(), 255, 40, rng)) b[p * depth + j] ^= static_cast<uint8_t>(1 + rng() % 255);
}

// ---- Header and trailer --------------------------------------------------------------

TEST(HeaderRecord, EncodesTheDocumentedLayoutAndDecodesBack) {
    std::mt19937 rng(1);
    HeaderRecord trailer = containerHeader();
    trailer.kind = HeaderKind::Trailer;
    HeaderRecord unknown = containerHeader();
    unknown.lengthKnown = false;
    unknown.length = 0;
    unknown.dataHash = {};
    unknown.fullSlice = 65536;
    HeaderRecord recovery = containerHeader();
    recovery.recoveryFile = true;
    recovery.setPayload = 5000;
    recovery.n = 2;
    recovery.k = 1;
    recovery.fullSlice = 1;
    HeaderRecord empty = containerHeader();
    empty.length = 0;
    empty.dataHash = someHash(rng);
    HeaderRecord older = containerHeader();
    older.version = 2;  // still read, and written back as it was
    HeaderRecord middle = recovery;
    middle.middleCopies = true;
    HeaderRecord middleVolume = middle;  // volume 3 of 3, with its middle blocks
    middleVolume.n = 4;
    middleVolume.volumes = 3;
    middleVolume.volume = 2;
    for (const HeaderRecord& r : {containerHeader(), trailer, unknown, recovery, empty, older, middle, middleVolume}) {
        const auto bytes = encodeHeader(r);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), sealHeader(forgeHeader(r, r.version)));
        const auto d = decodeHeader(bytes.data());
        ASSERT_EQ(d.outcome, RecordOutcome::Ok) << d.problem;
        EXPECT_EQ(d.record, r);
        EXPECT_EQ(d.corrected, 0);
    }
}

// Up to 64 damaged bytes are repaired; beyond, the header is refused, never misread.
TEST(HeaderRecord, RepairsUpTo64BytesAndRefusesMore) {
    std::mt19937 rng(2);
    const HeaderRecord r = containerHeader();
    const auto clean = encodeHeader(r);
    for (int trial = 0; trial < 1500; ++trial) {
        const size_t count = trial < 64 ? static_cast<size_t>(trial + 1) : 1 + rng() % 200;
        auto bytes = clean;
        damage(bytes.data(), bytes.size(), count, rng);
        const auto d = decodeHeader(bytes.data());
        if (count <= 64) {
            ASSERT_EQ(d.outcome, RecordOutcome::Ok) << count << " damaged";
            EXPECT_EQ(d.record, r);
            EXPECT_EQ(d.corrected, static_cast<int>(count));
        } else {
            ASSERT_EQ(d.outcome, RecordOutcome::Unrepairable) << count << " damaged";
        }
    }
    // Bytes that are no header at all.
    for (int trial = 0; trial < 200; ++trial) {
        std::array<uint8_t, 255> noise;
        for (auto& b : noise) b = static_cast<uint8_t>(rng());
        EXPECT_EQ(decodeHeader(noise.data()).outcome, RecordOutcome::Unrepairable);
    }
    const std::array<uint8_t, 255> zeros{};  // a codeword, but without the magic
    EXPECT_EQ(decodeHeader(zeros.data()).outcome, RecordOutcome::Unrepairable);
}

TEST(HeaderRecord, OtherVersionsAreUnsupportedAndOtherMagicUnrepairable) {
    std::mt19937 rng(3);
    for (uint8_t version : {uint8_t{1}, uint8_t{4}}) {
        Bytes bytes = sealHeader(forgeHeader(containerHeader(), version));
        damage(bytes.data(), bytes.size(), 20, rng);
        const auto d = decodeHeader(bytes.data());
        EXPECT_EQ(d.outcome, RecordOutcome::Unsupported);
        EXPECT_NE(d.problem.find("version " + std::to_string(version)), std::string::npos) << d.problem;
        EXPECT_NE(d.problem.find("versions 2 to 3"), std::string::npos) << d.problem;
    }
    Bytes rec = forgeHeader(containerHeader());
    putMagic(rec, "RG");
    EXPECT_EQ(decodeHeader(sealHeader(rec).data()).outcome, RecordOutcome::Unrepairable);
}

TEST(HeaderRecord, FieldsOutOfRangeAreInvalid) {
    HeaderRecord recovery = containerHeader();
    recovery.recoveryFile = true;
    recovery.setPayload = 100;
    HeaderRecord unknown = containerHeader();
    unknown.lengthKnown = false;
    unknown.length = 0;
    unknown.dataHash = {};
    struct Case { const char* what; HeaderRecord base; Mutation change; };
    const HeaderRecord c = containerHeader();
    const Case cases[] = {
        {"kind 0", c, [](Bytes& b) { b[9] = 0; }},
        {"kind 3", c, [](Bytes& b) { b[9] = 3; }},
        {"flag bit 2", c, [](Bytes& b) { b[10] |= 4; }},
        {"flag bit 7", c, [](Bytes& b) { b[10] |= 0x80; }},
        {"m 7", c, [](Bytes& b) { b[11] = 7; }},
        {"poly 0x11B", c, [](Bytes& b) { b[12] = 0x1B; }},
        {"poly high byte", c, [](Bytes& b) { b[13] = 3; }},
        {"root 3", c, [](Bytes& b) { b[14] = 3; }},
        {"n 0", c, [](Bytes& b) { b[15] = 0; b[16] = 0; }},
        {"n 1", c, [](Bytes& b) { b[15] = 1; b[16] = 1; }},
        {"k 0", c, [](Bytes& b) { b[16] = 0; }},
        {"k n", c, [](Bytes& b) { b[16] = b[15]; }},
        {"reserved 17", c, [](Bytes& b) { b[17] = 1; }},
        {"layout bit 7", recovery, [](Bytes& b) { b[19] = 0x80; }},
        {"layout bit 1", recovery, [](Bytes& b) { b[19] = 2; }},
        {"middle copies in a container", c, [](Bytes& b) { b[19] = 1; }},
        {"middle copies in version 2", recovery, [](Bytes& b) { b[8] = 2; b[19] = 1; }},
        {"reserved 52", c, [](Bytes& b) { b[52] = 1; }},
        {"reserved 126", c, [](Bytes& b) { b[126] = 1; }},
        {"slice 0", c, [](Bytes& b) { put(b, 20, 0, 4); }},
        {"slice 65537", c, [](Bytes& b) { put(b, 20, 65537, 4); }},
        {"slice 2^32-1", c, [](Bytes& b) { put(b, 20, 0xFFFFFFFF, 4); }},
        {"trailer without length", unknown, [](Bytes& b) { b[9] = 2; }},
        {"length without flag", unknown, [](Bytes& b) { b[24] = 1; }},
        {"hash without flag", unknown, [](Bytes& b) { b[47] = 1; }},
        {"set size in a container", c, [](Bytes& b) { put(b, 48, 100, 4); }},
        {"no set size in a recovery file", recovery, [](Bytes& b) { put(b, 48, 0, 4); }},
        {"set size too small", recovery, [](Bytes& b) { put(b, 48, 34, 4); }},
        {"set size too large", recovery, [](Bytes& b) { put(b, 48, kMaxSetPayload + 1, 4); }},
    };
    for (const Case& k : cases) {
        Bytes rec = forgeHeader(k.base);
        // Before the change the record is valid, so the change alone is refused.
        ASSERT_EQ(decodeHeader(sealHeader(rec).data()).outcome, RecordOutcome::Ok) << k.what;
        k.change(rec);
        const auto d = decodeHeader(sealHeader(rec).data());
        EXPECT_EQ(d.outcome, RecordOutcome::Invalid) << k.what;
        EXPECT_FALSE(d.problem.empty()) << k.what;
    }
}

// ---- Region records ------------------------------------------------------------------

TEST(RegionRecord, EncodesTheDocumentedLayoutAndDecodesBack) {
    std::mt19937 rng(4);
    for (int n : {2, 10, 100, 255}) {
        RegionRecord r = someRegion(n, rng);
        RegionRecord last = someRegion(n, rng);
        last.last = true;
        last.index = 0;
        last.dataOffset = 0;
        last.dataBytes = 1;
        last.length = 1;
        RegionRecord lastOfMany = someRegion(n, rng);
        lastOfMany.last = true;
        lastOfMany.dataBytes = 4000;
        lastOfMany.length = lastOfMany.dataOffset + 4000;
        for (const RegionRecord& x : {r, last, lastOfMany}) {
            const Bytes bytes = encodeRegionRecord(x, 1);
            const Bytes payload = forgeRegion(x);
            ASSERT_EQ(bytes.size(), storedRecordBytes(regionRecordPayload(v2(n)), 2));
            EXPECT_EQ(bytes, sealPayload(payload));
            // The payload comes first and unchanged.
            EXPECT_TRUE(std::equal(payload.begin(), payload.end(), bytes.begin()));
            const auto d = decodeRegionRecord(bytes.data(), nullptr, v2(n));
            ASSERT_EQ(d.outcome, RecordOutcome::Ok) << d.problem;
            EXPECT_EQ(d.record, x);
            EXPECT_EQ(d.corrected, 0);
        }
    }
}

// A burst of 16*D bytes puts 16 errors in each codeword: repaired. One byte more puts 17
// in one codeword: refused.
TEST(RegionRecord, RepairsABurstOf16DBytes) {
    std::mt19937 rng(5);
    for (int n : {2, 255}) {
        const RegionRecord r = someRegion(n, rng);
        const Bytes clean = encodeRegionRecord(r, 1);
        const size_t depth = clean.size() / 255, burst = 16 * depth;
        for (size_t start : {size_t{0}, size_t{1}, clean.size() / 2, clean.size() - burst,
                             static_cast<size_t>(rng() % (clean.size() - burst))}) {
            Bytes bytes = clean;
            for (size_t i = start; i < start + burst; ++i) bytes[i] ^= static_cast<uint8_t>(1 + rng() % 255);
            auto d = decodeRegionRecord(bytes.data(), nullptr, v2(n));
            ASSERT_EQ(d.outcome, RecordOutcome::Ok) << "n " << n << " at " << start;
            EXPECT_EQ(d.record, r);
            EXPECT_EQ(d.corrected, static_cast<int>(burst));
            if (start + burst < clean.size()) {
                bytes[start + burst] ^= 0x5A;
                d = decodeRegionRecord(bytes.data(), nullptr, v2(n));
                EXPECT_EQ(d.outcome, RecordOutcome::Unrepairable) << "n " << n << " at " << start;
            }
        }
    }
}

// Each codeword is repaired from whichever copy can: two copies, each destroyed in other
// codewords, make one record.
TEST(RegionRecord, CombinesTwoCopiesCodewordByCodeword) {
    std::mt19937 rng(6);
    const int n = 255;
    const RegionRecord r = someRegion(n, rng);
    const Bytes clean = encodeRegionRecord(r, 1);
    const size_t depth = clean.size() / 255;
    ASSERT_GE(depth, 2u);
    const auto destroy = [&](Bytes& b, size_t j) { destroyCodeword(b, depth, j, rng); };
    Bytes even = clean, odd = clean;
    for (size_t j = 0; j < depth; ++j) destroy(j % 2 == 0 ? even : odd, j);
    EXPECT_EQ(decodeRegionRecord(even.data(), nullptr, v2(n)).outcome, RecordOutcome::Unrepairable);
    EXPECT_EQ(decodeRegionRecord(odd.data(), nullptr, v2(n)).outcome, RecordOutcome::Unrepairable);
    for (const auto& [a, b] : {std::pair{&even, &odd}, std::pair{&odd, &even}}) {
        const auto d = decodeRegionRecord(a->data(), b->data(), v2(n));
        ASSERT_EQ(d.outcome, RecordOutcome::Ok);
        EXPECT_EQ(d.record, r);
    }
    // Lightly damaged in the first copy, the codeword is taken from it and counted.
    Bytes light = clean;
    light[3] ^= 1;
    const auto d = decodeRegionRecord(light.data(), odd.data(), v2(n));
    ASSERT_EQ(d.outcome, RecordOutcome::Ok);
    EXPECT_EQ(d.corrected, 1);
    // Destroyed in the same codeword in both copies: refused.
    Bytes both = odd;
    destroy(both, 0);
    EXPECT_EQ(decodeRegionRecord(even.data(), both.data(), v2(n)).outcome, RecordOutcome::Unrepairable);
}

TEST(RegionRecord, OtherVersionsAreUnsupported) {
    std::mt19937 rng(7);
    for (uint8_t version : {uint8_t{1}, uint8_t{4}}) {
        const Bytes bytes = sealPayload(forgeRegion(someRegion(20, rng), version));
        const auto d = decodeRegionRecord(bytes.data(), nullptr, v2(20));
        EXPECT_EQ(d.outcome, RecordOutcome::Unsupported);
        EXPECT_NE(d.problem.find("version " + std::to_string(version)), std::string::npos) << d.problem;
    }
}

// Version 3: the slices' entries are followed by the table of sector checks, and the
// protected bytes are stored in checked chunks.
RegionRecord someVersion3Region(int n, std::mt19937& rng) {
    RegionRecord r = someRegion(n, rng);
    r.version = 3;
    r.sectorsPerSlice = 9;  // 4096-byte slices at any phase: up to 9 sectors
    for (int i = 0; i < 9 * n; ++i) r.sectors.push_back(static_cast<uint32_t>(rng()));
    return r;
}

TEST(RegionRecordVersion3, EncodesTheDocumentedLayoutAndDecodesBack) {
    std::mt19937 rng(40);
    for (int n : {2, 255}) {
        const RegionRecord r = someVersion3Region(n, rng);
        const Bytes bytes = encodeRegionRecord(r, 4096);
        EXPECT_EQ(bytes, chunk(sealPayload(forgeRegion(r, 3))));
        ASSERT_EQ(bytes.size(), storedRecordBytes(regionRecordPayload(v3(n)), 3));
        const auto d = decodeRegionRecord(bytes.data(), nullptr, v3(n));
        ASSERT_EQ(d.outcome, RecordOutcome::Ok) << d.problem;
        EXPECT_EQ(d.record, r);
        // A version 2 header's shape does not read it.
        EXPECT_NE(decodeRegionRecord(bytes.data(), nullptr, v2(n)).outcome, RecordOutcome::Ok);
    }
}

// The chunks' checks tell which bytes of a copy are damaged: a tenth of the chunks destroyed
// (about 25 symbols of every codeword, beyond the 16 errors a codeword corrects unlocated)
// is repaired from one copy, and copies destroyed in alternate halves of every 1 KiB (more
// than the code corrects in either) make one record.
TEST(RegionRecordVersion3, ChunksFailingTheirChecksAreErasures) {
    std::mt19937 rng(41);
    const RegionRecord r = someVersion3Region(255, rng);
    const Bytes clean = encodeRegionRecord(r, 4096);
    const auto destroy = [&](Bytes& b, size_t at, size_t count) {
        for (size_t i = at; i < std::min(b.size(), at + count); ++i) b[i] ^= static_cast<uint8_t>(1 + rng() % 255);
    };
    Bytes tenth = clean;
    for (size_t at = 0; at < tenth.size(); at += 10 * 128) destroy(tenth, at, 128);
    auto d = decodeRegionRecord(tenth.data(), nullptr, v3(255));
    ASSERT_EQ(d.outcome, RecordOutcome::Ok);
    EXPECT_EQ(d.record, r);
    Bytes a = clean, b = clean;
    for (size_t at = 0; at < clean.size(); at += 1024) {
        destroy(a, at, 512);
        destroy(b, at + 512, 512);
    }
    EXPECT_EQ(decodeRegionRecord(a.data(), nullptr, v3(255)).outcome, RecordOutcome::Unrepairable);
    EXPECT_EQ(decodeRegionRecord(b.data(), nullptr, v3(255)).outcome, RecordOutcome::Unrepairable);
    d = decodeRegionRecord(a.data(), b.data(), v3(255));
    ASSERT_EQ(d.outcome, RecordOutcome::Ok);
    EXPECT_EQ(d.record, r);
    // What the first copy could not give counts as repaired, taken from the second or not.
    EXPECT_GT(d.corrected, 0);
    EXPECT_EQ(decodeRegionRecord(clean.data(), b.data(), v3(255)).corrected, 0);
}

// Three copies, each chunk intact in one of them only: any two lack a third of the
// symbols, the three together give every one.
TEST(RegionRecordVersion3, ThreeCopiesGiveWhatNoTwoDo) {
    std::mt19937 rng(43);
    const RegionRecord r = someVersion3Region(255, rng);
    const Bytes clean = encodeRegionRecord(r, 4096);
    std::vector<Bytes> copies(3, clean);
    for (size_t c = 0; c < clean.size() / 128; ++c)
        for (size_t v = 0; v < 3; ++v)
            for (size_t i = c * 128; i < c * 128 + 128 && v != c % 3; ++i)
                copies[v][i] ^= static_cast<uint8_t>(1 + rng() % 255);
    for (size_t a = 0; a < 3; ++a)
        EXPECT_NE(decodeRegionRecord(copies[a].data(), copies[(a + 1) % 3].data(), v3(255)).outcome,
                  RecordOutcome::Ok);
    const auto d = decodeRegionRecord(CopyList{copies[0].data(), copies[1].data(), copies[2].data()}, v3(255));
    ASSERT_EQ(d.outcome, RecordOutcome::Ok) << d.problem;
    EXPECT_EQ(d.record, r);
}

uint64_t get(const Bytes& b, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

// The data bytes of a last region's record, its length kept at offset + data bytes.
void setLastBytes(Bytes& b, uint32_t dataBytes) {
    put(b, 28, dataBytes, 4);
    put(b, 32, get(b, 16, 8) + dataBytes, 8);
}

TEST(RegionRecord, FieldsOutOfRangeAreInvalid) {
    std::mt19937 rng(8);
    // n = 10 and 11 have payloads of 248 and 268 bytes, both in two codewords.
    const int n = 10;
    const RegionRecord full = someRegion(n, rng);
    RegionRecord last = full;
    last.last = true;
    last.dataBytes = 100;
    last.length = last.dataOffset + 100;
    struct Case { const char* what; RegionRecord base; Mutation change; };
    const Case cases[] = {
        {"kind 4", full, [](Bytes& b) { b[9] = 4; }},
        {"flag bit 1", full, [](Bytes& b) { b[10] |= 2; }},
        {"n of another code", full, [](Bytes& b) { b[11] = 11; }},
        {"slice 0", full, [](Bytes& b) { put(b, 24, 0, 4); }},
        {"slice 65537", last, [](Bytes& b) { put(b, 24, 65537, 4); }},
        {"no data bytes", last, [](Bytes& b) { setLastBytes(b, 0); }},
        {"more data than n-1 slices", last, [](Bytes& b) { setLastBytes(b, 9 * 4096 + 1); }},
        {"length in a region not last", full, [](Bytes& b) { b[32] = 1; }},
        {"last region not ending the data", last, [](Bytes& b) { b[32] ^= 1; }},
        {"offset not index times size", full, [](Bytes& b) { b[16] ^= 1; }},
        {"full region of partial slices", full, [](Bytes& b) {
             put(b, 28, 9 * 4096 - 1, 4);
             put(b, 16, 7 * (9 * 4096 - 1), 8);
         }},
        {"first region not at 0", last, [](Bytes& b) { put(b, 12, 0, 4); }},
        {"reserved 40", full, [](Bytes& b) { b[40] = 1; }},
        {"reserved 47", full, [](Bytes& b) { b[47] = 1; }},
        {"padding", full, [](Bytes& b) { b.resize(2 * 223, 0); b.back() = 1; }},
    };
    for (const Case& k : cases) {
        Bytes rec = forgeRegion(k.base);
        ASSERT_EQ(decodeRegionRecord(sealPayload(rec).data(), nullptr, v2(n)).outcome, RecordOutcome::Ok) << k.what;
        k.change(rec);
        const Bytes bytes = sealPayload(rec);
        ASSERT_EQ(bytes.size(), storedRecordBytes(regionRecordPayload(v2(n)), 2));
        const auto d = decodeRegionRecord(bytes.data(), nullptr, v2(n));
        EXPECT_EQ(d.outcome, RecordOutcome::Invalid) << k.what;
        EXPECT_FALSE(d.problem.empty()) << k.what;
    }
    const Bytes bytes = encodeRegionRecord(full, 1);
    EXPECT_EQ(decodeRegionRecord(bytes.data(), nullptr, v2(11)).outcome, RecordOutcome::Invalid);
    for (int bad : {0, 1, 256}) EXPECT_EQ(decodeRegionRecord(nullptr, nullptr, v2(bad)).outcome, RecordOutcome::Invalid);
}

// ---- Set records ---------------------------------------------------------------------

TEST(SetRecord, EncodesTheDocumentedLayoutAndDecodesBack) {
    SetRecord one;
    one.files = {{"x", 0}};
    for (const SetRecord& r : {one, someSet()}) {
        const Bytes payload = forgeSet(r);
        ASSERT_EQ(setRecordPayload(r), payload.size());
        const Bytes bytes = encodeSetRecord(r);
        EXPECT_EQ(bytes, chunk(sealPayload(forgeSet(r, 3))));
        uint64_t sum = 0;
        for (const SetFile& f : r.files) sum += f.length;
        EXPECT_EQ(r.totalLength(), sum);
        const auto d = decodeSetRecord(bytes.data(), nullptr, setRecordPayload(r));
        ASSERT_EQ(d.outcome, RecordOutcome::Ok) << d.problem;
        EXPECT_EQ(d.record, r);
    }
    EXPECT_EQ(setRecordPayload(one), kMinSetPayload);
}

TEST(SetRecord, RepairsABurstAndCombinesCopies) {
    std::mt19937 rng(9);
    const SetRecord r = someSet();
    const uint32_t payload = setRecordPayload(r);
    // Version 2's bytes, unchunked, so that the codewords lie where destroyCodeword puts them.
    const Bytes clean = sealPayload(forgeSet(r, 2));
    const size_t depth = clean.size() / 255, burst = 16 * depth;
    Bytes a = clean, b = clean;
    const size_t start = rng() % (clean.size() - burst);
    for (size_t i = start; i < start + burst; ++i) a[i] ^= static_cast<uint8_t>(1 + rng() % 255);
    auto d = decodeSetRecord(a.data(), nullptr, payload, 2);
    ASSERT_EQ(d.outcome, RecordOutcome::Ok);
    EXPECT_EQ(d.record, r);
    // The first half of the codewords destroyed in one copy, the second half in the other.
    a = clean;
    for (size_t j = 0; j < depth; ++j) destroyCodeword(j < depth / 2 ? a : b, depth, j, rng);
    EXPECT_EQ(decodeSetRecord(a.data(), nullptr, payload, 2).outcome, RecordOutcome::Unrepairable);
    EXPECT_EQ(decodeSetRecord(b.data(), nullptr, payload, 2).outcome, RecordOutcome::Unrepairable);
    d = decodeSetRecord(a.data(), b.data(), payload, 2);
    ASSERT_EQ(d.outcome, RecordOutcome::Ok);
    EXPECT_EQ(d.record, r);
}

TEST(SetRecord, OtherVersionsAreUnsupported) {
    for (uint8_t version : {uint8_t{1}, uint8_t{4}}) {
        const Bytes payload = forgeSet(someSet(), version);
        const auto d = decodeSetRecord(sealPayload(payload).data(), nullptr,
                                       static_cast<uint32_t>(payload.size()), 2);
        EXPECT_EQ(d.outcome, RecordOutcome::Unsupported);
        EXPECT_NE(d.problem.find("version " + std::to_string(version)), std::string::npos) << d.problem;
    }
}

// Every count and length read from the record is checked against the bytes present.
TEST(SetRecord, FieldsOutOfRangeAreInvalid) {
    SetRecord two;
    two.files = {{"a/b", 5}, {"c", 7}};
    const auto name = [](const char* s) {
        return [s](Bytes& b) {  // replaces the second file's name "c"
            b.pop_back();
            b.insert(b.end(), s, s + std::char_traits<char>::length(s));
            put(b, b.size() - std::char_traits<char>::length(s) - 2, std::char_traits<char>::length(s), 2);
        };
    };
    // Offsets in the record of two: the first entry at 24, its name at 34; the second at 37.
    struct Case { const char* what; Mutation change; };
    const Case cases[] = {
        {"kind 3", [](Bytes& b) { b[9] = 3; }},
        {"reserved 10", [](Bytes& b) { b[10] = 1; }},
        {"reserved 11", [](Bytes& b) { b[11] = 1; }},
        {"no files", [](Bytes& b) { put(b, 12, 0, 4); }},
        {"65537 files", [](Bytes& b) { put(b, 12, 65537, 4); }},
        {"more files than bytes", [](Bytes& b) { put(b, 12, 65536, 4); }},
        {"one file more", [](Bytes& b) { put(b, 12, 3, 4); }},
        {"one file fewer", [](Bytes& b) { put(b, 12, 1, 4); }},
        {"a name of 0 bytes", [](Bytes& b) { put(b, 32, 0, 2); }},
        {"a name of 4097 bytes", [](Bytes& b) { put(b, 32, 4097, 2); }},
        {"a name past the end", [](Bytes& b) { put(b, 45, 2, 2); }},
        {"an unsafe name", name("..")},
        {"an absolute name", name("/etc/passwd")},
        {"a name with a backslash", name("a\\b")},
        {"lengths not adding up", [](Bytes& b) { b[16] ^= 1; }},
        {"lengths overflowing", [](Bytes& b) {
             put(b, 24, 1ull << 63, 8);
             put(b, 37, 1ull << 63, 8);
             put(b, 16, 0, 8);
         }},
        {"bytes after the last file", [](Bytes& b) { b.push_back(0); }},
        {"padding", [](Bytes& b) { b.resize(223, 0); b.back() = 1; }},
    };
    for (const Case& k : cases) {
        Bytes rec = forgeSet(two);
        ASSERT_EQ(decodeSetRecord(sealPayload(rec).data(), nullptr, static_cast<uint32_t>(rec.size()), 2).outcome,
                  RecordOutcome::Ok) << k.what;
        const uint32_t payload = static_cast<uint32_t>(rec.size());
        k.change(rec);
        // The payload is the header's: a record grown or shrunk no longer fits it, except
        // for the padding, which the payload size leaves out.
        const auto d = decodeSetRecord(sealPayload(rec).data(), nullptr,
                                       std::string(k.what) == "padding" ? payload
                                                                        : static_cast<uint32_t>(rec.size()), 2);
        EXPECT_EQ(d.outcome, RecordOutcome::Invalid) << k.what;
        EXPECT_FALSE(d.problem.empty()) << k.what;
    }
    // A payload size other than the record's, with the same number of codewords.
    const Bytes bytes = encodeSetRecord(two);
    const uint32_t payload = setRecordPayload(two);
    EXPECT_EQ(decodeSetRecord(bytes.data(), nullptr, payload + 1).outcome, RecordOutcome::Invalid);
    EXPECT_EQ(decodeSetRecord(bytes.data(), nullptr, payload - 1).outcome, RecordOutcome::Invalid);
    for (uint32_t bad : {0u, kMinSetPayload - 1, kMaxSetPayload + 1, UINT32_MAX})
        EXPECT_EQ(decodeSetRecord(nullptr, nullptr, bad).outcome, RecordOutcome::Invalid) << bad;
}

// Whatever record decodes as Ok is the one whose encoding gives those bytes: no field that
// is read can take a value that encoding would not have written. Valid records with one byte
// of the payload changed, resealed so that the codes see no damage.
TEST(Records, AnAcceptedRecordIsTheOneThatEncodesToItsBytes) {
    std::mt19937 rng(10);
    const Bytes header = forgeHeader(containerHeader());
    const Bytes region = forgeRegion(someRegion(12, rng));
    SetRecord set;
    set.files = {{"a/b", 5}, {"cd", 7}, {"e", 0}};
    const Bytes setBytes = forgeSet(set);
    int accepted[3] = {};
    for (int trial = 0; trial < 3000; ++trial) {
        const auto mutate = [&](Bytes b, size_t span) {
            b.resize(std::max(b.size(), span), 0);
            const size_t at = rng() % span;
            b[at] = rng() % 2 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(b[at] ^ (1u << (rng() % 8)));
            return b;
        };
        const Bytes h = mutate(header, 127);
        const auto dh = decodeHeader(sealHeader(h).data());
        if (dh.outcome == RecordOutcome::Ok) {
            ++accepted[0];
            const auto again = encodeHeader(dh.record);
            ASSERT_EQ(Bytes(again.begin(), again.end()), sealHeader(h));
        }
        const Bytes g = mutate(region, 2 * 223);
        const auto dg = decodeRegionRecord(sealPayload(g).data(), nullptr, v2(12));
        if (dg.outcome == RecordOutcome::Ok) {
            ++accepted[1];
            ASSERT_EQ(encodeRegionRecord(dg.record, 1), sealPayload(g));
        }
        const Bytes s = mutate(setBytes, 80);
        const auto ds = decodeSetRecord(sealPayload(s).data(), nullptr, static_cast<uint32_t>(setBytes.size()), 2);
        if (ds.outcome == RecordOutcome::Ok) {
            ++accepted[2];
            Bytes s3 = s;  // written as version 3
            s3[8] = 3;
            ASSERT_EQ(encodeSetRecord(ds.record), chunk(sealPayload(s3)));
        }
    }
    // Changes to lengths, hashes and names are accepted, so the property was exercised.
    for (int a : accepted) EXPECT_GT(a, 50);
}

TEST(Records, UnsafeNames) {
    for (const char* safe : {"a", "a/b", "dir/sub/file.txt", ".hidden", "a/.b", "...", "a..b",
                             "a/b..", "C", "1:2", "a/C:", "\xC3\xA9"})
        EXPECT_EQ(unsafeNameProblem(safe), "") << safe;
    const std::pair<std::string, const char*> unsafe[] = {
        {"", "empty"},
        {"/etc/passwd", "absolute"},
        {"/", "absolute"},
        {"C:", "drive"},
        {"c:/windows", "drive"},
        {"z:x", "drive"},
        {"a//b", "empty component"},
        {"a/", "empty component"},
        {".", "\".\""},
        {"./a", "\".\""},
        {"a/./b", "\".\""},
        {"..", "\"..\""},
        {"../a", "\"..\""},
        {"a/..", "\"..\""},
        {"a/../../b", "\"..\""},
        {"a\\b", "backslash"},
        {"..\\a", "backslash"},
        {std::string("a\0b", 3), "zero byte"},
    };
    for (const auto& [name, why] : unsafe) {
        const std::string problem = unsafeNameProblem(name);
        EXPECT_NE(problem.find(why), std::string::npos) << "\"" << name << "\": " << problem;
    }
}

// The slices' hashes and the sectors' checks are xxHash's own, whichever of its code paths
// the tool picks for the length and the processor: each against the plain header's result
// here, over lengths at either side of its short, middle and long inputs' limits, its
// 1024-byte blocks and a full slice, at an odd address too.
TEST(SliceHash, HashesAndChecksAreXxh3sForEveryLength) {
    std::mt19937 rng(19);
    Bytes buf(65536 + 64);
    for (uint8_t& b : buf) b = static_cast<uint8_t>(rng());
    const size_t lengths[] = {0, 1, 16, 17, 128, 129, 240, 241, 512, 1023, 1024, 1025, 4096 + 63, 65068, 65536};
    for (size_t len : lengths) {
        for (size_t at : {size_t{0}, size_t{3}}) {
            const uint8_t* p = buf.data() + at;
            XXH128_canonical_t c;
            XXH128_canonicalFromHash(&c, XXH3_128bits(p, len));
            const Hash128 h = hashBytes(p, len);
            EXPECT_TRUE(std::equal(h.begin(), h.end(), c.digest)) << len << " at " << at;
            EXPECT_EQ(sectorCheck(p, len), static_cast<uint32_t>(XXH3_64bits(p, len))) << len << " at " << at;
        }
    }
}

}  // namespace
