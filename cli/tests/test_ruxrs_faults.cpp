// Faults of the reader that round trips and the damage table let through: regions of other
// data spliced in, a rule of the format changed in the tool alone, a moved region whose
// record's first copy is lost. Each is checked against what the format's text defines or
// against files an earlier version wrote, never against the tool's own arithmetic.
#include "cli_test.h"
#include "documented_rotation.h"

using namespace clitest;

namespace {

// ---------------------------------------------------------------------------------------
// Regions of other data: each passes its own checks; only the data hash tells
// ---------------------------------------------------------------------------------------

// Bytes [from, to) of donor copied over the same place of b.
void splice(Bytes& b, const Bytes& donor, uint64_t from, uint64_t to) {
    std::copy(donor.begin() + static_cast<std::ptrdiff_t>(from), donor.begin() + static_cast<std::ptrdiff_t>(to),
              b.begin() + static_cast<std::ptrdiff_t>(from));
}

TEST_F(CliTest, RegionsSplicedInFromOtherDataAreNeverCalledExact) {
    const Bytes a = randomBytes(kThreeRegions, 101), b = randomBytes(kThreeRegions, 102);
    const Layout container = layoutOf(kThreeRegions, 20, 16, true);
    const Layout data = layoutOf(kThreeRegions, 20, 16, false);
    writeFile(box.path("a"), a);
    writeFile(box.path("b"), b);
    ASSERT_EQ(run("encode -n 20 -k 16 a ca").status, 0);
    ASSERT_EQ(run("encode -n 20 -k 16 b cb").status, 0);
    ASSERT_EQ(run("create -n 20 -k 16 a").status, 0);
    ASSERT_EQ(run("create -n 20 -k 16 b").status, 0);

    // The container: region 1, its data, records and parity, from b's container.
    Bytes mixed = file("ca");
    splice(mixed, file("cb"), container.regions[1].begin, container.regions[1].end);
    writeFile(box.path("ca"), mixed);
    // The recovery file: region 1's records and parity from b's, and the file's region 1 from b.
    Bytes rux = file("a.rux");
    const uint64_t set = recordBytes(24 + 8 + 2 + 1);
    const uint64_t region1 = recoveryRegionStart(data, 1, set);
    splice(rux, file("b.rux"), region1, region1 + recoveryRegionBytes(data, 1, set));
    writeFile(box.path("a.rux"), rux);
    Bytes a2 = a;
    splice(a2, b, data.regions[1].data, data.regions[1].data + data.regions[1].length);
    writeFile(box.path("a"), a2);

    for (const char* cmd : {"verify ca", "decode ca out", "verify a.rux", "repair a.rux"}) {
        SCOPED_TRACE(cmd);
        const RunResult r = run(cmd, "out", &a);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(contains(r.out, "do not add up to the recorded data hash")) << r.out;
        EXPECT_FALSE(contains(r.out, "exactly the original")) << r.out;
        expectConsistentReport(r.out);
    }
    EXPECT_EQ(file("a"), a2);
    EXPECT_FALSE(exists(box.path("a.1")));
}

// ---------------------------------------------------------------------------------------
// The rotation of the format's text, and files written before
// ---------------------------------------------------------------------------------------

// Every parity column the tool writes is the codeword that FORMAT.md defines, the rotation
// computed here from its text; for slice sizes that tell the rule's parts apart (the first
// candidate taken, 13 among the factors, the wrap of the candidates, no rotation at all).
TEST_F(CliTest, TheParityWrittenIsTheDocumentedRotatedCodewords) {
    const int n = 10, k = 8;
    ReferenceEncoder code(n, k);
    for (uint32_t s : {153u, 112u, 7u, 9u, 1u, 2u, 4099u}) {
        SCOPED_TRACE("s = " + std::to_string(s));
        const uint64_t length = uint64_t{static_cast<uint32_t>(k)} * s - (s > 1 ? 1 : 0);
        const Bytes data = randomBytes(z(length), s);
        writeFile(box.path("f"), data);
        ASSERT_EQ(run("encode --force -n 10 -k 8 f c").status, 0);
        const Bytes c = file("c");
        const Layout l = layoutOf(length, n, k, true);
        ASSERT_EQ(l.regions.size(), 1u);
        ASSERT_EQ(l.fullSlice, s);
        const uint64_t parity = kHeaderBytes + length + kHeaderCopy + l.regionRecord();
        ASSERT_LE(parity + l.parity() * s, c.size());
        std::vector<uint8_t> message(static_cast<size_t>(k)), word(static_cast<size_t>(n));
        uint64_t wrong = 0;
        for (uint32_t col = 0; col < s; ++col) {
            for (int i = 0; i < k; ++i) {
                const uint64_t at = uint64_t{static_cast<uint32_t>(i)} * s + (col + doc::rotationOfSlice(s, i)) % s;
                message[static_cast<size_t>(i)] = at < length ? data[z(at)] : 0;
            }
            code.encode(message.data(), word.data());
            for (int i = k; i < n; ++i) {
                const uint64_t at = parity + uint64_t{static_cast<uint32_t>(i - k)} * s + (col + doc::rotationOfSlice(s, i)) % s;
                wrong += c[z(at)] != word[static_cast<size_t>(i)] ? 1u : 0u;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// A recovery file and a container written by an earlier version (tests/data): damaged
// copies of them still restore the file byte for byte.
TEST_F(CliTest, FilesWrittenByAnEarlierVersionStillRepair) {
    const std::string dir = RUXRS_TEST_DATA;
    const Bytes original = readFile(dir + "/sample");
    ASSERT_EQ(original.size(), 2443u);
    // Slices 2 to 4 of 153 bytes: three of the four parity slices' worth.
    Bytes damaged = original;
    burst(damaged, 2 * 153 + 10, 3 * 153 - 20, 103);
    writeFile(box.path("sample"), damaged);
    writeFile(box.path("sample.rux"), readFile(dir + "/sample.rux"));
    const RunResult r = run("repair sample.rux", "sample", &original);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(file("sample"), original);

    Bytes container = readFile(dir + "/sample.container");
    burst(container, kHeaderBytes + 2 * 153 + 10, 3 * 153 - 20, 104);
    writeFile(box.path("c"), container);
    const RunResult d = run("decode c out", "out", &original);
    EXPECT_EQ(d.status, 0) << d.out << d.err;
    EXPECT_EQ(file("out"), original);
}

// Format 3 files checked in (tests/data/v3): 20000 bytes in slices of 1250 with RS(20,16).
// Five sectors in five data slices, more than the four parity slices, with the header or
// both ends of the container damaged: only the sectors' checks, at the offsets the format
// defines, and the header's copies repair that.
TEST_F(CliTest, FormatThreeFilesCheckedInStillRepair) {
    const std::string dir = std::string(RUXRS_TEST_DATA) + "/v3";
    const Bytes original = readFile(dir + "/sample");
    ASSERT_EQ(original.size(), 20000u);
    const auto damageSectors = [](Bytes& b, uint64_t dataStart, uint32_t seed) {
        for (const uint64_t m : {3u, 11u, 19u, 27u, 35u}) {
            const uint64_t at = (dataStart + m * 512 + 511) / 512 * 512;  // a sector of the file
            burst(b, at, 512, seed++);
        }
    };
    Bytes damaged = original;
    damageSectors(damaged, 0, 110);
    writeFile(box.path("sample"), damaged);
    Bytes rux = readFile(dir + "/sample.rux");
    burst(rux, 0, kHeaderBytes, 120);
    writeFile(box.path("sample.rux"), rux);
    const RunResult r = run("repair sample.rux", "sample", &original);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(file("sample"), original);

    Bytes container = readFile(dir + "/sample.container");
    damageSectors(container, kHeaderBytes, 130);
    burst(container, 0, 300, 140);
    burst(container, container.size() - 100, 100, 150);
    writeFile(box.path("c"), container);
    const RunResult d = run("decode c out", "out", &original);
    EXPECT_EQ(d.status, 0) << d.out << d.err;
    EXPECT_EQ(file("out"), original);
}

// ---------------------------------------------------------------------------------------
// A moved region whose record has one copy left
// ---------------------------------------------------------------------------------------

struct MovedRecordCase {
    const char* label;
    int lostCopy;  // of region 1's record, destroyed
    bool insert;   // one byte inserted into region 1's data slice 5, else one deleted
};

const MovedRecordCase kMovedRecordCases[] = {
    {"InsertedAndFirstCopyLost", 0, true},
    {"DeletedAndFirstCopyLost", 0, false},
    {"InsertedAndSecondCopyLost", 1, true},
};

class MovedRecord : public CliTest, public ::testing::WithParamInterface<MovedRecordCase> {};

// Region 1's data slices after slice 5 are found moved, slice 5 is rebuilt, its parity is
// where the surviving copy says, and nothing else is damaged: the counts say exactly that.
TEST_P(MovedRecord, CountsExactlyTheSlicesThatMoved) {
    const MovedRecordCase& c = GetParam();
    const Bytes data = randomBytes(kThreeRegions, 105);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run(std::string("encode ") + kSmallCode + " f c").status, 0);
    const Layout l = layoutOf(kThreeRegions, 20, 16, true);
    const Region& r1 = l.regions[1];
    Bytes container = file("c");
    const uint64_t copy0 = r1.begin + r1.length + kHeaderCopy;
    const uint64_t copy = c.lostCopy == 0 ? copy0 : copy0 + l.regionRecord() + l.parity() * r1.slice + kHeaderCopy;
    burst(container, copy, l.regionRecord(), 106);
    const size_t at = z(r1.begin + 5 * r1.slice + 100);
    if (c.insert) insertAt(container, at, 0x42);
    else eraseAt(container, at);
    writeFile(box.path("c"), container);

    const RunResult d = run("decode c out", "out", &data);
    ASSERT_EQ(d.status, 0) << d.out << d.err;
    EXPECT_EQ(file("out"), data);
    // damaged of all, moved, rebuilt, not restored
    const std::vector<uint64_t> counts = numbersOf(d.out, "damage: ");
    ASSERT_GE(counts.size(), 5u) << d.out;
    const std::vector<uint64_t> expected = {11, 3 * 20, 10, 1, 0};
    EXPECT_EQ(std::vector<uint64_t>(counts.begin(), counts.begin() + 5), expected) << d.out;
    EXPECT_TRUE(contains(d.out, "damage: 1 header, trailer or record damaged")) << d.out;
    EXPECT_FALSE(contains(d.out, "note:")) << d.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, MovedRecord, ::testing::ValuesIn(kMovedRecordCases),
                         [](const auto& p) { return std::string(p.param.label); });

}  // namespace
