// End-to-end tests of the ruxrs tool: each runs the built binary on files in a scratch
// directory and checks the files and messages a user would see. Damage is placed with the
// container layout of cli/FORMAT.md (Geometry), never with the tool's code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "cli_harness.h"
#include "ruxdi.h"

using namespace clitest;

namespace {

// A container byte by its 64-bit offset (size_t is 32 bits on i686).
uint8_t& at(std::vector<uint8_t>& v, uint64_t offset) { return v[static_cast<size_t>(offset)]; }

class RuxrsTest : public ::testing::Test {
protected:
    Sandbox box;

    // Writes data to name, encodes it to name.rux with args and checks the exit status.
    void protect(const std::string& name, const std::vector<uint8_t>& data,
                 const std::string& args = "") {
        writeFile(box.path(name), data);
        RunResult r = box.ruxrs("encode " + args + " " + name + " " + name + ".rux");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::vector<uint8_t> file(const std::string& name) { return readFile(box.path(name)); }
    bool exists(const std::string& name) {
        struct stat st {};
        return stat(box.path(name).c_str(), &st) == 0;
    }
    // No temporary file of a failed or finished run is left in the directory.
    void expectNoTemporaries() {
        for (const std::string& e : box.entries())
            EXPECT_EQ(e.find(".ruxrs-"), std::string::npos) << "left behind: " << e;
    }
};

// ---------------------------------------------------------------------------------------
// Round trips
// ---------------------------------------------------------------------------------------

struct RoundTripCase {
    const char* label;
    size_t size;
    const char* encodeArgs;
    Geometry geometry;  // n, k, depth of the encode arguments
    const char* decoder;
};

class RoundTrip : public RuxrsTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, DecodeGivesTheOriginalAndTheContainerHasTheDocumentedSize) {
    const RoundTripCase& c = GetParam();
    const std::vector<uint8_t> data = randomBytes(c.size, static_cast<uint32_t>(c.size) + 1);
    protect("data", data, c.encodeArgs);
    Geometry g = c.geometry;
    g.length = c.size;
    EXPECT_EQ(file("data.rux").size(), g.containerSize());

    RunResult v = box.ruxrs(std::string("verify --decoder ") + c.decoder + " data.rux");
    EXPECT_EQ(v.status, 0) << v.err;
    EXPECT_TRUE(contains(v.out, "result: intact")) << v.out;

    RunResult d = box.ruxrs(std::string("decode --decoder ") + c.decoder + " data.rux back");
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_TRUE(file("back") == data);
    EXPECT_TRUE(contains(d.out, "codewords not repairable: 0")) << d.out;
    expectNoTemporaries();
}

const Geometry kDefault{255, 223, 1024, 0};
const Geometry kSmall{40, 30, 7, 0};

INSTANTIATE_TEST_SUITE_P(
    Sizes, RoundTrip,
    ::testing::Values(RoundTripCase{"Empty", 0, "", kDefault, "bm"},
                      RoundTripCase{"OneByte", 1, "", kDefault, "ee"},
                      RoundTripCase{"ExactlyOneBlock", 223 * 1024, "", kDefault, "bm"},
                      RoundTripCase{"OneByteMore", 223 * 1024 + 1, "", kDefault, "ee"},
                      RoundTripCase{"Large", 2500000, "", kDefault, "bm"},
                      RoundTripCase{"SmallCodeOneBlockPlusOne", 30 * 7 + 1, "-n 40 -k 30 -d 7",
                                    kSmall, "ee"},
                      RoundTripCase{"SmallCodeManyBlocks", 30 * 7 * 50 + 29,
                                    "-n40 -k30 --depth=7", kSmall, "bm"}),
    [](const auto& p) { return std::string(p.param.label); });

// ---------------------------------------------------------------------------------------
// Repairs within the code's reach
// ---------------------------------------------------------------------------------------

struct DamageCase {
    const char* label;
    const char* encodeArgs;
    Geometry geometry;
    const char* decoder;
};

class EveryCodeword : public RuxrsTest, public ::testing::WithParamInterface<DamageCase> {};

// (n - k) / 2 symbols of every codeword, the header's and trailer's too, at random places.
TEST_P(EveryCodeword, RandomDamageUpToCapacityIsRepairedExactly) {
    const DamageCase& c = GetParam();
    Geometry g = c.geometry;
    g.length = g.fullData() * 3 + 1000;
    const std::vector<uint8_t> data = randomBytes(static_cast<size_t>(g.length), 11);
    protect("data", data, c.encodeArgs);
    std::vector<uint8_t> box_ = file("data.rux");
    std::mt19937 rng(5);
    uint64_t codewords = 0;
    for (uint64_t b = 0; b < g.blocks(); ++b) {
        for (uint64_t j = 0; j < g.depthOf(b); ++j, ++codewords) {
            std::set<uint64_t> places;
            while (places.size() < static_cast<size_t>(g.t())) places.insert(rng() % static_cast<uint64_t>(g.n));
            for (uint64_t i : places) at(box_, g.symbol(b, i, j)) ^= static_cast<uint8_t>(1 + rng() % 255);
        }
    }
    for (int i = 0; i < 48; ++i) {  // the header and trailer codewords repair 48 bytes
        box_[static_cast<size_t>(i * 2)] ^= 0x5A;
        box_[box_.size() - 1 - static_cast<size_t>(i * 2)] ^= 0xA5;
    }
    writeFile(box.path("hit.rux"), box_);

    RunResult d = box.ruxrs(std::string("decode --decoder ") + c.decoder + " hit.rux back");
    ASSERT_EQ(d.status, 0) << d.out << d.err;
    EXPECT_TRUE(file("back") == data);
    EXPECT_TRUE(contains(d.out, "codewords corrected:      " + std::to_string(codewords))) << d.out;
    EXPECT_TRUE(contains(d.out, "symbols corrected:        " +
                                    std::to_string(codewords * static_cast<uint64_t>(g.t()))))
        << d.out;
    EXPECT_TRUE(contains(d.out, "header: repaired 48 damaged bytes")) << d.out;
    EXPECT_TRUE(contains(d.out, "trailer: repaired 48 damaged bytes")) << d.out;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, EveryCodeword,
    ::testing::Values(DamageCase{"DefaultBM", "", kDefault, "bm"},
                      DamageCase{"DefaultEE", "", kDefault, "ee"},
                      DamageCase{"ShortCodeEE", "-n 64 -k 48 -d 32", Geometry{64, 48, 32, 0}, "ee"},
                      DamageCase{"ShortCodeBM", "-n 64 -k 48 -d 32", Geometry{64, 48, 32, 0}, "bm"}),
    [](const auto& p) { return std::string(p.param.label); });

// Bursts of exactly (n - k) / 2 * depth bytes: inside a block, across a block boundary,
// over the parity, and in a short last block (whose reach is t * its own depth).
TEST_F(RuxrsTest, BurstsWithinTheInterleavingsReachAreRepaired) {
    Geometry g = kDefault;
    g.length = g.fullData() * 4 + 300 * 223;  // the last block has depth 300
    const std::vector<uint8_t> data = randomBytes(static_cast<size_t>(g.length), 3);
    protect("data", data);
    std::vector<uint8_t> c = file("data.rux");
    const uint64_t reach = static_cast<uint64_t>(g.t()) * g.depth;
    std::mt19937 rng(9);
    const auto burst = [&](uint64_t start, uint64_t len) {
        for (uint64_t i = 0; i < len; ++i) at(c, start + i) = static_cast<uint8_t>(rng());
    };
    burst(g.blockStart(0) + 777, reach);                      // inside block 0's data
    burst(g.blockStart(2) - reach / 2, reach);                // across blocks 1 and 2
    burst(g.symbol(3, 223, 0) + 5, reach);                    // block 3's parity
    burst(g.symbol(4, 100, 3), static_cast<uint64_t>(g.t()) * g.depthOf(4));  // last block
    writeFile(box.path("hit.rux"), c);

    RunResult v = box.ruxrs("verify hit.rux");
    EXPECT_EQ(v.status, 0) << v.out << v.err;
    EXPECT_TRUE(contains(v.out, "result: damaged, and all of the damage can be repaired")) << v.out;
    RunResult d = box.ruxrs("decode hit.rux back");
    ASSERT_EQ(d.status, 0) << d.out << d.err;
    EXPECT_TRUE(file("back") == data);
}

// ---------------------------------------------------------------------------------------
// Damage beyond reach
// ---------------------------------------------------------------------------------------

TEST_F(RuxrsTest, DamageBeyondCapacityIsReportedWithTheOutputRangesItAffects) {
    Geometry g = kDefault;
    g.length = g.fullData() * 5 + 12345;
    const std::vector<uint8_t> data = randomBytes(static_cast<size_t>(g.length), 21);
    protect("data", data);
    std::vector<uint8_t> c = file("data.rux");
    std::mt19937 rng(4);
    // Block 1 overwritten whole; codewords 5 and 6 of block 3 get t + 1 errors each.
    for (uint64_t i = g.blockStart(1); i < g.blockStart(2); ++i) at(c, i) = static_cast<uint8_t>(rng());
    for (uint64_t j : {uint64_t{5}, uint64_t{6}})
        for (uint64_t i = 0; i <= static_cast<uint64_t>(g.t()); ++i) at(c, g.symbol(3, i * 7, j)) ^= 0x3C;
    writeFile(box.path("hit.rux"), c);

    const std::string whole = "bytes " + std::to_string(g.dataOffset(1)) + "-" +
                              std::to_string(g.dataOffset(2) - 1) +
                              ": block 1, all codewords (every byte)";
    const std::string some = "bytes " + std::to_string(g.dataOffset(3) + 5) + "-" +
                             std::to_string(g.dataOffset(3) + 222 * 1024 + 6) +
                             ": block 3, codewords 5-6 of 1024 (2 of every 1024 bytes)";
    for (const char* cmd : {"verify hit.rux", "decode --decoder ee hit.rux back"}) {
        SCOPED_TRACE(cmd);
        RunResult r = box.ruxrs(cmd);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(contains(r.out, "codewords not repairable: 1026")) << r.out;
        EXPECT_TRUE(contains(r.out, whole)) << r.out;
        EXPECT_TRUE(contains(r.out, some)) << r.out;
    }
    // The output is written; it differs from the original only inside the ranges listed.
    const std::vector<uint8_t> back = file("back");
    ASSERT_EQ(back.size(), data.size());
    for (size_t i = 0; i < back.size(); ++i) {
        if (back[i] == data[i]) continue;
        const bool inWhole = i >= g.dataOffset(1) && i < g.dataOffset(2);
        const uint64_t off = i - g.dataOffset(3);
        const bool inSome = i >= g.dataOffset(3) && i < g.dataOffset(4) && (off % 1024 == 5 || off % 1024 == 6);
        ASSERT_TRUE(inWhole || inSome) << "byte " << i << " differs outside the ranges";
    }
}

// ---------------------------------------------------------------------------------------
// Header and trailer
// ---------------------------------------------------------------------------------------

TEST_F(RuxrsTest, HeaderDestroyedIsReadFromTheTrailerCopyOfAFileOnly) {
    const std::vector<uint8_t> data = randomBytes(500000, 8);
    protect("data", data);
    std::vector<uint8_t> c = file("data.rux");
    std::fill(c.begin() + 8, c.begin() + 128, 0);  // all but the magic number
    writeFile(box.path("nohead.rux"), c);

    RunResult d = box.ruxrs("decode nohead.rux back");
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_TRUE(file("back") == data);
    EXPECT_TRUE(contains(d.out, "header damaged beyond repair; used its copy in the trailer")) << d.out;

    RunResult s = box.ruxrs("decode - back2", "cat nohead.rux | ");
    EXPECT_EQ(s.status, 2);
    EXPECT_TRUE(contains(s.err, "standard input: header damaged beyond repair")) << s.err;
    EXPECT_FALSE(exists("back2"));

    std::fill(c.end() - 128, c.end(), 0xEE);
    writeFile(box.path("none.rux"), c);
    RunResult n = box.ruxrs("decode none.rux back3");
    EXPECT_EQ(n.status, 2);
    EXPECT_TRUE(contains(n.err, "'none.rux': header and trailer are both damaged beyond repair"))
        << n.err;
    EXPECT_FALSE(exists("back3"));
    // Without even the magic number nothing marks the file as a container.
    std::fill(c.begin(), c.begin() + 8, 0);
    writeFile(box.path("blank.rux"), c);
    RunResult b = box.ruxrs("verify blank.rux");
    EXPECT_EQ(b.status, 2);
    EXPECT_TRUE(contains(b.err, "'blank.rux': not a ruxrs container, or its header and trailer "
                                "are both damaged beyond repair"))
        << b.err;
    expectNoTemporaries();
}

TEST_F(RuxrsTest, TrailerDestroyedIsNotedWhenTheHeaderSuffices) {
    const std::vector<uint8_t> data = randomBytes(100000, 1);
    protect("data", data);
    std::vector<uint8_t> c = file("data.rux");
    std::fill(c.end() - 128, c.end(), 0);
    writeFile(box.path("hit.rux"), c);
    RunResult d = box.ruxrs("decode hit.rux back");
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_TRUE(file("back") == data);
    EXPECT_TRUE(contains(d.out, "trailer damaged beyond repair")) << d.out;
}

// ---------------------------------------------------------------------------------------
// Refused inputs
// ---------------------------------------------------------------------------------------

// Forges a container of another format version: re-encodes header and trailer records,
// with the library, after changing their version byte.
std::vector<uint8_t> withVersion(std::vector<uint8_t> c, uint8_t version) {
    int32_t size = 0;
    EXPECT_EQ(ruxsGFGetSize_8u(8, &size), ruxStatusOk);
    std::vector<uint64_t> field(static_cast<size_t>(size) / 8 + 1);
    const uint8_t poly[9] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
    auto* f = reinterpret_cast<RuxsGFContext_8u*>(field.data());
    EXPECT_EQ(ruxsGFInit_8u(8, poly, f), ruxStatusOk);
    EXPECT_EQ(ruxsRSEncodeGetSize_8u(128, 32, &size), ruxStatusOk);
    std::vector<uint64_t> encoder(static_cast<size_t>(size) / 8 + 1);
    auto* e = reinterpret_cast<RuxsRSEncodeContext_8u*>(encoder.data());
    EXPECT_EQ(ruxsRSEncodeInit_8u(128, 32, f, 2, e), ruxStatusOk);
    std::vector<uint8_t> work(256);
    for (size_t at : {size_t{0}, c.size() - 128}) {
        uint8_t record[32];
        std::copy_n(c.begin() + static_cast<long>(at), 32, record);
        record[8] = version;
        EXPECT_EQ(ruxsRSEncode_8u(record, c.data() + at, e, work.data()), ruxStatusOk);
    }
    return c;
}

struct RefusalCase {
    const char* label;
    const char* expected;  // in the message, after the file's name
};

class Refused : public RuxrsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refused, WithStatusTwoAMessageNamingTheFileAndNoOutput) {
    const std::string label = GetParam().label;
    const std::vector<uint8_t> data = randomBytes(300000, 2);
    protect("data", data);
    std::vector<uint8_t> c = file("data.rux");
    std::vector<uint8_t> bad;
    if (label == "Truncated") bad.assign(c.begin(), c.end() - 1000);
    if (label == "TruncatedToItsHeader") bad.assign(c.begin(), c.begin() + 100);
    if (label == "Foreign") {
        const std::string text = "This is a plain text file, not a container.\n";
        for (int i = 0; i < 100; ++i) bad.insert(bad.end(), text.begin(), text.end());
    }
    if (label == "Empty") bad.clear();
    if (label == "UnsupportedVersion") bad = withVersion(c, 2);
    writeFile(box.path("bad.rux"), bad);

    for (const char* cmd : {"decode bad.rux out", "verify bad.rux", "decode - out"}) {
        SCOPED_TRACE(cmd);
        const bool stream = std::string(cmd).find(" - ") != std::string::npos;
        RunResult r = box.ruxrs(cmd, stream ? "cat bad.rux | " : "");
        EXPECT_EQ(r.status, 2);
        const std::string name = stream ? "standard input" : "'bad.rux'";
        EXPECT_TRUE(contains(r.err, name + ": " + GetParam().expected)) << r.err;
        EXPECT_FALSE(exists("out"));
    }
    expectNoTemporaries();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Refused,
    ::testing::Values(RefusalCase{"Truncated", "truncated"},
                      RefusalCase{"TruncatedToItsHeader", "truncated: 100 bytes"},
                      RefusalCase{"Foreign", "not a ruxrs container"},
                      RefusalCase{"Empty", "empty, not a ruxrs container"},
                      RefusalCase{"UnsupportedVersion",
                                  "unsupported container format version 2 (this ruxrs reads "
                                  "version 1)"}),
    [](const auto& p) { return std::string(p.param.label); });

// ---------------------------------------------------------------------------------------
// Standard input and output
// ---------------------------------------------------------------------------------------

TEST_F(RuxrsTest, StandardInputAndOutputWorkWithAndWithoutAKnownLength) {
    Geometry g = kDefault;
    const std::vector<uint8_t> data = randomBytes(static_cast<size_t>(g.fullData() * 2 + 5), 6);
    writeFile(box.path("data"), data);

    // From a pipe to a pipe the length is known only at the end, in the trailer.
    RunResult e = box.ruxrs("encode - - > piped.rux", "cat data | ");
    ASSERT_EQ(e.status, 0) << e.err;
    RunResult e2 = box.ruxrs("encode data - > filed.rux");
    ASSERT_EQ(e2.status, 0) << e2.err;

    for (const char* name : {"piped.rux", "filed.rux"}) {
        SCOPED_TRACE(name);
        const std::string n = name;
        RunResult fromPipe = box.ruxrs("decode - - > a", "cat " + n + " | ");
        ASSERT_EQ(fromPipe.status, 0) << fromPipe.err;
        EXPECT_TRUE(file("a") == data);
        EXPECT_TRUE(contains(fromPipe.err, "is exactly the original")) << fromPipe.err;
        RunResult fromFile = box.ruxrs("decode " + n + " b");
        ASSERT_EQ(fromFile.status, 0) << fromFile.err;
        EXPECT_TRUE(file("b") == data);
        RunResult cut = box.ruxrs("verify -", "head -c 200000 " + n + " | ");
        EXPECT_EQ(cut.status, 2);
        EXPECT_TRUE(contains(cut.err, "standard input: truncated")) << cut.err;
    }
}

// ---------------------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------------------

TEST_F(RuxrsTest, UsageErrorsExitWithStatusTwoAndSayWhatIsWrong) {
    writeFile(box.path("data"), randomBytes(1000, 1));
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"", "no command given"},
        {"frobnicate", "unknown command 'frobnicate'"},
        {"encode data", "expects INPUT and OUTPUT, got 1 file names"},
        {"encode --colour data x", "unknown option '--colour'"},
        {"encode -n 300 data x", "option -n needs a whole number from 2 to 255, not '300'"},
        {"encode -n 100 -k 100 data x", "-k (100) must be smaller than -n (100)"},
        {"encode -d 0 data x", "option -d needs a whole number from 1 to 65536, not '0'"},
        {"decode --decoder xx data.rux x", "option --decoder takes bm or ee, not 'xx'"},
        {"verify -n 10 data.rux", "unknown option '-n'"},
        {"encode missing x", "'missing': cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = box.ruxrs(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        EXPECT_FALSE(exists("x"));
    }
}

TEST_F(RuxrsTest, HelpOnEachCommandAndVersionOfTheLibrary) {
    for (const char* cmd : {"--help", "encode --help", "decode -h", "verify --help", "demo --help"}) {
        SCOPED_TRACE(cmd);
        RunResult r = box.ruxrs(cmd);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(contains(r.out, "Usage")) << r.out;
        EXPECT_TRUE(contains(r.out, "Exit status") || std::string(cmd) == "demo --help");
    }
    EXPECT_TRUE(contains(box.ruxrs("encode --help").out, "16384 bytes (16 KiB)"));
    RunResult v = box.ruxrs("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_TRUE(contains(v.out, ruxdiGetLibVersion()->fileName)) << v.out;
    EXPECT_TRUE(contains(v.out, ruxdiGetLibVersion()->versionText)) << v.out;
}

TEST_F(RuxrsTest, TheOutputIsNeverWrittenOverTheInput) {
    const std::vector<uint8_t> data = randomBytes(5000, 3);
    protect("data", data);
    std::error_code linked;
    std::filesystem::create_hard_link(box.path("data"), box.path("alias"), linked);
    ASSERT_FALSE(linked) << linked.message();
    for (const char* cmd : {"encode data data", "encode data ./alias", "decode data.rux data.rux"}) {
        SCOPED_TRACE(cmd);
        RunResult r = box.ruxrs(cmd);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.err, "refusing to write over the input")) << r.err;
    }
    RunResult r = box.ruxrs("encode data - >> data");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(file("data") == data);
    expectNoTemporaries();
}

TEST_F(RuxrsTest, AnOutputThatIsADeviceIsWrittenInPlaceNotReplaced) {
    protect("data", randomBytes(5000, 4));
#ifdef _WIN32
    RunResult r = box.ruxrs("decode data.rux NUL");
    EXPECT_EQ(r.status, 0) << r.err;
    expectNoTemporaries();
#else
    RunResult r = box.ruxrs("decode data.rux /dev/null");
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
#endif
}

TEST_F(RuxrsTest, DemoRepairsWhatIsWithinReachAndListsTheRest) {
    RunResult r = box.ruxrs("demo");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "restored.dat is identical to original.dat")) << r.out;
    EXPECT_TRUE(contains(r.out, "lies in the ranges listed")) << r.out;
}

// ---------------------------------------------------------------------------------------
// Long mode: RUXRS_LONG_TESTS=1
// ---------------------------------------------------------------------------------------

TEST_F(RuxrsTest, LongFilesAbove4GiBRoundTripWithDamagePastThe4GiBMark) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: makes the sparse file with ftruncate and compares with cmp";
#endif
    const char* longMode = std::getenv("RUXRS_LONG_TESTS");
    if (longMode == nullptr || std::string(longMode) != "1")
        GTEST_SKIP() << "set RUXRS_LONG_TESTS=1 to run (about 4.3 GB of disk, minutes)";
    // A sparse file of 4 GiB + 3 MB with random patches at its start, around the 4 GiB
    // mark and at its end.
    const uint64_t size = (uint64_t{1} << 32) + 3000000;
    const std::string path = box.path("big");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (uint64_t start : {uint64_t{0}, (uint64_t{1} << 32) - 500000, size - 600000}) {
            const std::vector<uint8_t> patch = randomBytes(600000, static_cast<uint32_t>(start));
            ASSERT_EQ(fseeko(f, static_cast<off_t>(start), SEEK_SET), 0);
            ASSERT_EQ(std::fwrite(patch.data(), 1, patch.size(), f), patch.size());
        }
        ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(size)), 0);
        std::fclose(f);
    }
    RunResult e = box.ruxrs("encode -q big big.rux");
    ASSERT_EQ(e.status, 0) << e.err;
    Geometry g = kDefault;
    g.length = size;
    struct stat st {};
    ASSERT_EQ(stat(box.path("big.rux").c_str(), &st), 0);
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), g.containerSize());
    // A burst within reach past the 4 GiB mark of the container.
    {
        FILE* f = std::fopen(box.path("big.rux").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        const std::vector<uint8_t> junk = randomBytes(16384, 99);
        ASSERT_EQ(fseeko(f, static_cast<off_t>(g.symbol(g.blocks() - 3, 17, 5)), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(junk.data(), 1, junk.size(), f), junk.size());
        std::fclose(f);
    }
    RunResult d = box.ruxrs("decode -q big.rux back");
    ASSERT_EQ(d.status, 0) << d.out << d.err;
    EXPECT_EQ(std::system(("cmp -s '" + path + "' '" + box.path("back") + "'").c_str()), 0);
}

}  // namespace
