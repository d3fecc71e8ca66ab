// End-to-end tests of the ruxrs tool: each runs the built binary on files in a scratch
// directory and checks the files and messages a user would see. Damage is placed with the
// layout of cli/FORMAT.md, computed here independently of the tool's code.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <utility>

#include "cli_test.h"

using namespace clitest;

namespace {

struct DamageCase {
    const char* label;
    uint64_t size;     // of the protected file
    const char* code;  // the options of create and encode
    int n, k;
    void (*damage)(Bytes&, const Layout&);
    // The data ranges left unrestored; none: everything is restored exactly.
    Ranges (*unrestored)(const Layout&);
    const char* known = nullptr;  // a fault of the tool that this case shows, while unfixed
    // Every data slice is hit, so nothing is located and a repair corrects each damaged byte
    // of the file as an error: it reports as many bytes corrected as differ.
    bool asErrors = false;
    // The ranges listed lie within those of unrestored and hold every byte that differs,
    // rather than being exactly those.
    bool within = false;
};



const DamageCase kDamageCases[] = {
    {"Flips1000", 2 * kMiB, "", 255, 223, [](Bytes& b, const Layout&) { flip(b, 1000, 1); }, nullptr, nullptr, true},
    // Every slice damaged, so nothing is located: corrected as errors, column by column.
    {"FlipOnePer64Bytes", 2 * kMiB, "", 255, 223,
     [](Bytes& b, const Layout&) { flip(b, b.size() / 64, 2); }, nullptr, nullptr, true},
    {"Zeroed20Sectors", 2 * kMiB, "", 255, 223,
     [](Bytes& b, const Layout&) {
         std::mt19937 rng(3);
         std::set<size_t> sectors;
         while (sectors.size() < 20) sectors.insert(rng() % (b.size() / 4096));
         for (size_t s : sectors) std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(s * 4096), 4096, 0);
     },
     nullptr},
    {"BurstOfTheReach", 2 * kMiB, "", 255, 223,
     [](Bytes& b, const Layout& l) { burst(b, l.regions[0].begin + l.fullSlice / 3, l.reach(), 4); },
     nullptr},
    // Four slices (n - k) on either side of the boundary of regions 0 and 1: in a container
    // the last parity slices and the second record of region 0, and region 1's first slices.
    {"BurstAcrossTwoRegions", kThreeRegions, kSmallCode, 20, 16,
     [](Bytes& b, const Layout& l) {
         burst(b, l.regions[1].begin - 4 * l.fullSlice + 1000, 8 * l.fullSlice - 2000, 5);
     },
     nullptr},
    {"BurstOfTheReachInEveryRegion", kThreeRegions, kSmallCode, 20, 16,
     [](Bytes& b, const Layout& l) {
         for (const Region& r : l.regions) burst(b, r.begin + r.slice / 2, (l.parity() - 1) * r.slice, 6);
     },
     nullptr},
    {"Cut10000Bytes", 2 * kMiB, "", 255, 223, [](Bytes& b, const Layout&) { cut(b, 10000); }, nullptr},
    {"Cut1Byte", 2 * kMiB, "", 255, 223, [](Bytes& b, const Layout&) { cut(b, 1); }, nullptr},
    {"Inserted1Byte", 2 * kMiB, "", 255, 223,
     [](Bytes& b, const Layout&) { insertAt(b, b.size() / 2, 0x42); }, nullptr},
    {"Deleted1Byte", 2 * kMiB, "", 255, 223, [](Bytes& b, const Layout&) { eraseAt(b, b.size() / 2); },
     nullptr},
    // The same length as the original, every slice between the two places shifted by one.
    {"InsertedAndDeletedSameLength", 2 * kMiB, "", 255, 223,
     [](Bytes& b, const Layout&) {
         insertAt(b, b.size() / 3, 0x42);
         eraseAt(b, b.size() * 2 / 3);
     },
     nullptr},
    {"JunkAppended", 2 * kMiB, "", 255, 223,
     [](Bytes& b, const Layout&) {
         const Bytes junk = randomBytes(4000, 7);
         b.insert(b.end(), junk.begin(), junk.end());
     },
     nullptr},
    {"OneFlipEvery4KiB", 2 * kMiB, "", 255, 223,
     [](Bytes& b, const Layout&) {
         std::mt19937 rng(8);
         for (size_t i = 1234; i < b.size(); i += 4096) b[i] ^= nonzero(rng);
     },
     nullptr, nullptr, true},
    {"SameFlipEvery512Bytes", 2 * kMiB, "", 255, 223,
     [](Bytes& b, const Layout&) {
         for (size_t i = 77; i < b.size(); i += 512) b[i] ^= 0x5A;
     },
     nullptr, nullptr, true},
    {"First512BytesZeroed", 2 * kMiB, "", 255, 223,
     [](Bytes& b, const Layout&) { std::fill_n(b.begin(), 512, 0); }, nullptr},
    // Three reaches in one region: its damaged slices are listed, nothing else.
    {"BeyondReach", 2 * kMiB, "", 255, 223,
     [](Bytes& b, const Layout& l) { burst(b, l.regions[0].begin + 300000, 3 * l.reach(), 9); },
     [](const Layout& l) { return Ranges{sectorsHit(l.regions[0], 300000, 3 * l.reach())}; }},
    {"BeyondReachInTheMiddleRegion", kThreeRegions, kSmallCode, 20, 16,
     [](Bytes& b, const Layout& l) {
         burst(b, l.regions[1].begin + l.fullSlice / 2, 3 * l.reach(), 10);
     },
     [](const Layout& l) { return Ranges{sectorsHit(l.regions[1], l.fullSlice / 2, 3 * l.reach())}; }},
    // Damage everywhere, 8 % of the bytes: beyond the code's reach, in a container its
    // records too. Nearly everything is listed as not restored, in counts that agree; the
    // few sectors that pass their checks are not.
    {"EightPercentOfTheBytes", 2 * kMiB, "", 255, 223,
     [](Bytes& b, const Layout&) { flip(b, b.size() * 8 / 100, 11); },
     [](const Layout& l) { return Ranges{{0, l.length - 1}}; }, nullptr, false, true},
    // Half the slices of every region beyond reach, one range each: more ranges than a
    // screenful, the rest summed up.
    {"EverySecondSliceBeyondReach", kThreeRegions, kSmallCode, 20, 16,
     [](Bytes& b, const Layout& l) {
         for (const Region& r : l.regions)
             for (uint64_t i = 0; i < 16; i += 2) burst(b, r.begin + i * r.slice, std::min(r.slice, r.length - i * r.slice), 12);
     },
     [](const Layout& l) {
         Ranges ranges;
         for (const Region& r : l.regions)
             for (uint64_t i = 0; i < 16; i += 2) ranges.push_back(slicesHit(r, i * r.slice, std::min(r.slice, r.length - i * r.slice)));
         return ranges;
     }},
    // Slices of 64 KiB and two parity slices: every slice after the deleted byte is found
    // again by the search, also those that straddle the search's internal pieces.
    {"Deleted1ByteWithTwoParitySlices", 2 * 18 * 65536, "-n 20 -k 18", 20, 18,
     [](Bytes& b, const Layout& l) { eraseAt(b, z(l.regions[0].begin + 1000)); }, nullptr},
};

// ---------------------------------------------------------------------------------------
// The damage table, in both modes
// ---------------------------------------------------------------------------------------

class Damage : public CliTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // The ranges listed, up to a screenful, and the rest summed up; or, for a case whose
    // ranges are only bounded, within those bounds.
    void expectRanges(const RunResult& r, const Ranges& expected, bool within) {
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        if (within) {
            for (const auto& range : listedRanges(r.out + r.err))
                EXPECT_TRUE(inRanges(expected, range.first) && inRanges(expected, range.second)) << r.out;
            expectConsistentReport(r.out + r.err);
            return;
        }
        const size_t shown = std::min(expected.size(), kRangesShown);
        EXPECT_EQ(listedRanges(r.out + r.err), Ranges(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(shown)))
            << r.out << r.err;
        if (expected.size() > shown) {
            uint64_t rest = 0;
            for (size_t i = shown; i < expected.size(); ++i) rest += expected[i].second - expected[i].first + 1;
            EXPECT_TRUE(contains(r.out, "... and " + std::to_string(expected.size() - shown) + " more ranges (" +
                                            std::to_string(rest) + " bytes"))
                << r.out;
        }
        expectConsistentReport(r.out + r.err);
    }
    // A repair that succeeded says what it repaired, in counts that add up.
    void expectRepairReported(const RunResult& r) {
        EXPECT_TRUE(contains(r.out, "the damage above repaired")) << r.out;
        EXPECT_TRUE(contains(r.out, "\ndamage: ") || contains(r.out, " bytes instead of ")) << r.out;
        expectConsistentReport(r.out);
    }
};

TEST_P(Damage, RecoveryFile) {
    const DamageCase& c = GetParam();
    if (c.known != nullptr) GTEST_SKIP() << "known: " << c.known;
    const Bytes data = randomBytes(z(c.size), static_cast<uint32_t>(c.size));
    writeFile(box.path("f"), data);
    const RunResult created = run(std::string("create ") + c.code + " f");
    ASSERT_EQ(created.status, 0) << created.err;
    const Layout l = layoutOf(c.size, c.n, c.k, false);
    EXPECT_EQ(announcedReach(created.out), l.reach()) << created.out;
    EXPECT_EQ(file("f.rux").size(), recoveryFileSize(l, "f"));

    Bytes damaged = data;
    c.damage(damaged, l);
    ASSERT_NE(damaged, data);
    writeFile(box.path("f"), damaged);

    const RunResult v = run("verify f.rux", "f", &data);
    const RunResult r = run("repair f.rux", "f", &data);
    if (c.unrestored != nullptr) {
        const Ranges expected = c.unrestored(l);
        for (const RunResult* x : {&v, &r}) expectRanges(*x, expected, c.within);
        // A file that cannot be restored exactly is left as it is, without a backup.
        EXPECT_EQ(file("f"), damaged);
        EXPECT_FALSE(exists(box.path("f.1")));
        return;
    }
    EXPECT_EQ(v.status, 1) << v.out << v.err;
    EXPECT_TRUE(contains(v.out, "all of the damage can be repaired")) << v.out;
    EXPECT_TRUE(listedRanges(v.out).empty()) << v.out;
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "every file is exactly the original")) << r.out;
    EXPECT_EQ(file("f"), data);
    EXPECT_EQ(file("f.1"), damaged);
    expectConsistentReport(v.out);
    expectRepairReported(r);
    if (c.asErrors) {
        size_t differing = 0;
        for (size_t i = 0; i < data.size(); ++i) differing += data[i] != damaged[i] ? 1u : 0u;
        EXPECT_TRUE(contains(r.out, ", " + std::to_string(differing) + " bytes corrected")) << r.out;
    }
    const RunResult again = run("verify f.rux", "f", &data);
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_TRUE(contains(again.out, "result: intact")) << again.out;
}

TEST_P(Damage, Container) {
    const DamageCase& c = GetParam();
    if (c.known != nullptr) GTEST_SKIP() << "known: " << c.known;
    const Bytes data = randomBytes(z(c.size), static_cast<uint32_t>(c.size) + 1);
    writeFile(box.path("f"), data);
    const RunResult encoded = run(std::string("encode ") + c.code + " f c");
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    const Layout l = layoutOf(c.size, c.n, c.k, true);
    EXPECT_EQ(announcedReach(encoded.out), l.reach()) << encoded.out;
    Bytes container = file("c");
    ASSERT_EQ(container.size(), l.size);

    c.damage(container, l);
    writeFile(box.path("c"), container);

    const RunResult v = run("verify c");
    const RunResult d = run("decode c out", "out", &data);
    if (c.unrestored != nullptr) {
        const Ranges expected = c.unrestored(l);
        for (const RunResult* x : {&v, &d}) expectRanges(*x, expected, c.within);
        // The output is written, exact everywhere outside the ranges listed.
        const Bytes out = file("out");
        const Ranges listed = c.within ? unrestoredRanges(box, "verify c") : expected;
        ASSERT_EQ(out.size(), data.size());
        for (size_t i = 0; i < out.size(); ++i) {
            if (inRanges(listed, i)) continue;
            ASSERT_EQ(out[i], data[i]) << "byte " << i << " outside the ranges";
        }
        return;
    }
    EXPECT_EQ(v.status, 1) << v.out << v.err;
    EXPECT_TRUE(contains(v.out, "all of the damage can be repaired")) << v.out;
    ASSERT_EQ(d.status, 0) << d.out << d.err;
    EXPECT_TRUE(contains(d.out, "'out' is exactly the original")) << d.out;
    EXPECT_EQ(file("out"), data);
    expectConsistentReport(v.out);
    expectRepairReported(d);
}

INSTANTIATE_TEST_SUITE_P(Cases, Damage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& p) { return std::string(p.param.label); });

// ---------------------------------------------------------------------------------------
// Recovery files of several files
// ---------------------------------------------------------------------------------------

// What tells a file left alone from one replaced by a copy.
struct FileIdentity {
    uint64_t inode = 0;  // 0 where the platform has none
    fs::file_time_type modified;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::string& path) {
    FileIdentity id;
#ifndef _WIN32
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) id.inode = static_cast<uint64_t>(st.st_ino);
#endif
    id.modified = fs::last_write_time(fs::path(path));
    return id;
}

TEST_F(CliTest, RepairRestoresTheMissingAndDamagedFilesOfASetAndLeavesTheIntactOneAlone) {
    fs::create_directory(fs::path(box.path("sub")));
    // 640004 bytes in slices of 2871: a is 14 slices, the burst in b 11 or 12, of the 32 a
    // region rebuilds.
    const Bytes a = randomBytes(40000, 21), b = randomBytes(400001, 22), c = randomBytes(200003, 23);
    writeFile(box.path("a"), a);
    writeFile(box.path("sub/b"), b);
    writeFile(box.path("c"), c);
    const RunResult created = run("create -o set.rux a sub/b c");
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_FALSE(exists(box.path("a.rux")));
    const FileIdentity intact = identityOf(box.path("c"));

    fs::remove(fs::path(box.path("a")));
    Bytes damaged = b;
    burst(damaged, 5000, 30000, 24);
    writeFile(box.path("sub/b"), damaged);

    const RunResult v = run("verify set.rux");
    EXPECT_EQ(v.status, 1) << v.out << v.err;
    EXPECT_TRUE(contains(v.out, "file a: missing")) << v.out;
    EXPECT_TRUE(contains(v.out, "file sub/b: damaged")) << v.out;
    EXPECT_FALSE(contains(v.out, "file c:")) << v.out;
    EXPECT_TRUE(contains(v.out, "all of the damage can be repaired")) << v.out;

    const RunResult r = run("repair set.rux");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(file("a"), a);
    EXPECT_EQ(file("sub/b"), b);
    EXPECT_EQ(file("sub/b.1"), damaged);
    EXPECT_FALSE(exists(box.path("a.1")));
    EXPECT_FALSE(exists(box.path("c.1")));
    EXPECT_FALSE(contains(r.out, "file c:")) << r.out;
    EXPECT_TRUE(identityOf(box.path("c")) == intact) << "the intact file was rewritten";
    EXPECT_EQ(file("c"), c);
    EXPECT_EQ(run("verify set.rux").status, 0);
}

TEST_F(CliTest, AFileOutsideTheRecoveryFilesDirectoryIsRefused) {
    fs::create_directory(fs::path(box.path("sub")));
    writeFile(box.path("a"), randomBytes(1000, 26));
    for (const char* cmd : {"create -o sub/set.rux a", "create -o sub/set.rux sub/../a"}) {
        SCOPED_TRACE(cmd);
        const RunResult r = run(cmd);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.err, "is not in the directory of 'sub/set.rux'")) << r.err;
        EXPECT_FALSE(exists(box.path("sub/set.rux")));
    }
}

// ---------------------------------------------------------------------------------------
// Outputs
// ---------------------------------------------------------------------------------------

TEST_F(CliTest, AnExistingOutputIsReplacedOnlyWithForce) {
    const Bytes data = randomBytes(100000, 31), old = randomBytes(777, 32);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run("encode f c").status, 0);
    const Bytes container = file("c");
    const struct {
        const char* args;
        const char* forced;
        const char* output;
    } cases[] = {
        {"create f", "create --force f", "f.rux"},
        {"encode f c", "encode -f f c", "c"},
        {"decode c out", "decode --force c out", "out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        writeFile(box.path(c.output), old);
        const RunResult refused = run(c.args);
        EXPECT_EQ(refused.status, 2);
        EXPECT_TRUE(contains(refused.err, "already exists: refusing to overwrite it")) << refused.err;
        EXPECT_EQ(file(c.output), old);
        const bool decodes = std::string(c.output) == "out";
        const RunResult forced = run(c.forced, c.output, decodes ? &data : nullptr);
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_NE(file(c.output), old);
    }
    EXPECT_EQ(file("c"), container);
    EXPECT_EQ(run("verify f.rux").status, 0);
    // The arguments swapped: the container as INPUT, the original as OUTPUT.
    const RunResult swapped = run("encode c f");
    EXPECT_EQ(swapped.status, 2);
    EXPECT_EQ(file("f"), data);
    EXPECT_EQ(file("c"), container);
}

TEST_F(CliTest, PipesCarryAContainerBothWaysEvenDamaged) {
    const Bytes data = randomBytes(kMiB + 3, 33);
    writeFile(box.path("f"), data);
    const RunResult e = run("encode - - > s.rux", "", nullptr, "cat f | ");
    ASSERT_EQ(e.status, 0) << e.err;
    const RunResult fromFile = run("decode s.rux a", "a", &data);
    EXPECT_EQ(fromFile.status, 0) << fromFile.out;
    const RunResult piped = run("decode - - > b", "b", &data, "cat s.rux | ");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(contains(piped.err, "exactly the original")) << piped.err;

    Bytes damaged = file("s.rux");
    // The header (which lacks the length of a stream) hit, and a burst of 22 of the 32
    // slices a region rebuilds.
    std::mt19937 rng(34);
    for (int i = 0; i < 40; ++i) damaged[rng() % 255] ^= nonzero(rng);
    burst(damaged, 300000, 100000, 35);
    writeFile(box.path("d.rux"), damaged);
    const RunResult repaired = run("decode - - > c", "c", &data, "cat d.rux | ");
    EXPECT_EQ(repaired.status, 0) << repaired.err;
    EXPECT_EQ(file("c"), data);
}

// A stream of several regions: standard input encoded with S = 65536 (1 MiB of data per
// region of RS(20,16)), the last region short, decoded from and to pipes.
class StreamTest : public CliTest {
protected:
    void SetUp() override {
        data = randomBytes(z(3 * kMiB + kMiB / 2 + 7), 36);
        writeFile(box.path("f"), data);
        const RunResult e = run(std::string("encode ").append(kSmallCode).append(" - - > s.rux"), "", nullptr, "cat f | ");
        ASSERT_EQ(e.status, 0) << e.err;
        container = file("s.rux");
    }
    // Decodes bytes from a pipe to a pipe; the data written, the report on standard error.
    RunResult decodePiped(const Bytes& bytes, const std::string& written) {
        writeFile(box.path("d.rux"), bytes);
        const RunResult r = run("decode - - > " + written, written, &data, "cat d.rux | ");
        EXPECT_TRUE(r.out.empty()) << r.out;
        return r;
    }
    // Every byte outside the ranges listed is the original's.
    void expectExactOutside(const Ranges& listed, const Bytes& got) {
        for (size_t i = 0; i < std::min(got.size(), data.size()); ++i) {
            const bool inRange = std::any_of(listed.begin(), listed.end(), [&](const auto& r) {
                return i >= r.first && i <= r.second;
            });
            if (!inRange && got[i] != data[i]) {
                ADD_FAILURE() << "byte " << i << " differs outside the ranges listed";
                return;
            }
        }
    }
    Bytes data, container;
};

TEST_F(StreamTest, SeveralRegionsRoundTripThroughPipesWithNoDamageReported) {
    const RunResult r = decodePiped(container, "a");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file("a"), data);
    EXPECT_TRUE(contains(r.err, "exactly the original (checked)")) << r.err;
    // The last region's records lie where the stream's end puts them: nothing was damaged.
    EXPECT_FALSE(contains(r.err, "damage")) << r.err;
    // From a pipe into a file, whose header gets the length, and back to a pipe.
    ASSERT_EQ(run(std::string("encode ").append(kSmallCode).append(" - c.rux"), "", nullptr, "cat f | ").status, 0);
    const RunResult b = run("decode c.rux - > b", "b", &data);
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(file("b"), data);
}

TEST_F(StreamTest, DamageBeyondReachStillWritesEveryRegionAndListsTheRanges) {
    Bytes damaged = container;
    // 400000 bytes of region 0's data: 7 of its 16 slices, past the 4 its parity rebuilds.
    burst(damaged, kHeaderBytes + 100000, 400000, 37);
    const RunResult r = decodePiped(damaged, "a");
    EXPECT_EQ(r.status, 1) << r.err;
    const Bytes got = file("a");
    EXPECT_EQ(got.size(), data.size());
    const Ranges listed = listedRanges(r.err);
    ASSERT_FALSE(listed.empty()) << r.err;
    EXPECT_LE(listed.front().first, 100000u);
    EXPECT_LT(listed.back().second, kMiB);
    expectExactOutside(listed, got);
}

TEST_F(StreamTest, AStreamCutShortWritesWhatItHoldsAndFails) {
    Bytes cutShort = container;
    // Cut 3 MiB in: within region 2's data, the first two regions (1.34 MiB each) whole.
    cut(cutShort, cutShort.size() - z(3 * kMiB));
    const RunResult r = decodePiped(cutShort, "a");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_FALSE(contains(r.err, "exactly the original")) << r.err;
    const Bytes got = file("a");
    const Ranges listed = listedRanges(r.err);
    ASSERT_FALSE(listed.empty()) << r.err;
    // The first two regions are written exact.
    EXPECT_GE(got.size(), 2 * kMiB);
    EXPECT_GE(listed.front().first, 2 * kMiB) << r.err;
    expectExactOutside(listed, got);
}

// A stream longer than the window a stream's restore keeps behind the region it reads (two
// search margins): the regions found intact are written from the window, as it drops what
// lies behind them, the others from their decoded buffer; bytes moved both ways after the
// window first moves on make the regions around them search it.
TEST_F(CliTest, ALongStreamWithMovedBytesDecodesExactlyFromAPipe) {
    const Bytes data = randomBytes(z(12 * kMiB + 5), 38);
    writeFile(box.path("f"), data);
    const RunResult e = run(std::string("encode ").append(kSmallCode).append(" - - > s.rux"), "", nullptr, "cat f | ");
    ASSERT_EQ(e.status, 0) << e.err;
    Bytes damaged = file("s.rux");
    insertAt(damaged, z(7 * kMiB + 12345), 0x5a);
    burst(damaged, z(9 * kMiB), 70000, 39);
    eraseAt(damaged, z(11 * kMiB + 54321));
    writeFile(box.path("d.rux"), damaged);
    const RunResult r = run("decode - - > a", "a", &data, "cat d.rux | ");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "found moved")) << r.err;
    EXPECT_EQ(file("a"), data);
}

// ---------------------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------------------

TEST_F(CliTest, EveryCommandHasHelpAndVerifySaysItWritesNothing) {
    for (const std::string cmd : {"", "create", "verify", "repair", "encode", "decode"}) {
        SCOPED_TRACE(cmd);
        const RunResult r = run(cmd + (cmd.empty() ? "" : " ") + "--help");
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(contains(r.out, cmd.empty() ? "Usage:\n" : "Usage: ruxrs " + cmd + " ")) << r.out;
        EXPECT_TRUE(contains(r.out, "Exit status:")) << r.out;
    }
    const std::string verify = run("verify --help").out;
    EXPECT_TRUE(contains(verify, "writing nothing")) << verify;
    for (const char* claim : {"OUTPUT", "--force", "written to", "renamed"})
        EXPECT_FALSE(contains(verify, claim)) << claim << " in:\n" << verify;
    const RunResult v = run("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_TRUE(contains(v.out, "recovery format 3")) << v.out;
    EXPECT_TRUE(contains(v.out, ruxdiGetLibVersion()->versionText)) << v.out;
}

TEST_F(CliTest, ACodeOfOneParitySliceIsWarnedAboutAndStillWorks) {
    const Bytes data = randomBytes(50000, 41);
    writeFile(box.path("f"), data);
    for (const char* cmd : {"create -n 10 -k 9 f", "encode -n 10 -k 9 f c"}) {
        SCOPED_TRACE(cmd);
        const RunResult r = run(cmd);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.err, "warning: with n - k = 1")) << r.err;
    }
    EXPECT_FALSE(contains(run("encode -n 10 -k 8 f c2").err, "warning")) << "two parity slices";
    EXPECT_EQ(run("decode c out", "out", &data).status, 0);
    EXPECT_EQ(run("verify f.rux").status, 0);
}


TEST_F(CliTest, AnotherFormatVersionIsRefused) {
    const Bytes data = randomBytes(100000, 51);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run("create f").status, 0);
    ASSERT_EQ(run("encode f c").status, 0);
    RecordCode code;
    for (const char* name : {"f.rux", "c"}) {
        SCOPED_TRACE(name);
        Bytes forged = file(name);
        const size_t trailer = forged.size() - 255;
        // Re-encoding version 3 gives the tool's own codewords: the forgery is well made.
        Bytes same = forged;
        code.setVersion(same, 0, 3);
        code.setVersion(same, trailer, 3);
        ASSERT_EQ(same, forged);
        // A header or trailer of a version to come: the file is of that version, whatever
        // the copies inside say.
        code.setVersion(forged, 0, 4);
        code.setVersion(forged, trailer, 4);
        writeFile(box.path(std::string("v4-") + name), forged);
    }
    for (const char* cmd : {"verify v4-f.rux", "repair v4-f.rux", "verify v4-c", "decode v4-c out"}) {
        SCOPED_TRACE(cmd);
        const RunResult r = run(cmd);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.err, "format version 4 (this ruxrs reads versions 2 to 3)")) << r.err;
    }
    EXPECT_FALSE(exists(box.path("out")));
    EXPECT_EQ(file("f"), data);
    EXPECT_FALSE(exists(box.path("f.1")));
}

// ---------------------------------------------------------------------------------------
// The empty file
// ---------------------------------------------------------------------------------------

// Damage to the recovery file alone leaves the files intact: verify and repair say so, exit
// 0, and touch nothing; the damaged recovery file still repairs damage to the file.
TEST_F(CliTest, ADamagedRecoveryFileWithIntactFilesIsReportedAsSuch) {
    const Bytes data = randomBytes(kMiB, 71);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run("create f").status, 0);
    Bytes rux = file("f.rux");
    for (size_t i = rux.size() / 2; i < rux.size() / 2 + 3000; ++i) rux[i] ^= 0xA5;
    writeFile(box.path("f.rux"), rux);
    for (const char* command : {"verify f.rux", "repair f.rux"}) {
        const RunResult r = run(command, "f", &data);
        EXPECT_EQ(r.status, 0) << command << "\n" << r.out << r.err;
        EXPECT_TRUE(contains(r.out, "the files are intact; the recovery file itself is damaged")) << r.out;
        EXPECT_FALSE(exists(box.path("f.1")));
    }
    Bytes damaged = data;
    for (size_t i = 1000; i < 1000 + 20000; ++i) damaged[i] = 0;
    writeFile(box.path("f"), damaged);
    const RunResult r = run("repair f.rux", "f", &data);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(file("f"), data);
}

// The protection of regions 0 and 2 lost with every copy of their records: the file, intact,
// is shown exact by the data hash and is neither sought nor found elsewhere, though most of
// its slices have no record to be checked against.
TEST_F(CliTest, RecordsOfMostRegionsLostWithTheFileIntact) {
    const Bytes data = randomBytes(kThreeRegions, 72);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run(std::string("create ") + kSmallCode + " f").status, 0);
    const Layout l = layoutOf(kThreeRegions, 20, 16, false);
    const uint64_t set = recordBytes(24 + 8 + 2 + 1);
    Bytes rux = file("f.rux");
    for (size_t g : {size_t{0}, size_t{2}}) burst(rux, recoveryRegionStart(l, g, set), recoveryRegionBytes(l, g, set), 73);
    writeFile(box.path("f.rux"), rux);
    for (const char* command : {"verify f.rux", "repair f.rux"}) {
        const RunResult r = run(command, "f", &data);
        EXPECT_EQ(r.status, 0) << command << "\n" << r.out << r.err;
        EXPECT_TRUE(contains(r.out, "the files are intact; the recovery file itself is damaged")) << r.out;
        EXPECT_FALSE(contains(r.out, "found as")) << r.out;
        EXPECT_FALSE(exists(box.path("f.1")));
    }
}

TEST_F(CliTest, AnEmptyFileRoundTripsInBothModes) {
    const Bytes empty;
    writeFile(box.path("e"), empty);
    ASSERT_EQ(run("create e").status, 0);
    EXPECT_EQ(file("e.rux").size(), recoveryFileSize(layoutOf(0, 255, 223, false), "e"));
    const RunResult v = run("verify e.rux");
    EXPECT_EQ(v.status, 0) << v.out << v.err;
    EXPECT_TRUE(contains(v.out, "result: intact")) << v.out;
    fs::remove(fs::path(box.path("e")));
    const RunResult r = run("repair e.rux", "e", &empty);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(exists(box.path("e")));

    ASSERT_EQ(run("encode e c").status, 0);
    EXPECT_EQ(file("c").size(), layoutOf(0, 255, 223, true).size);
    const RunResult d = run("decode c out", "out", &empty);
    EXPECT_EQ(d.status, 0) << d.out << d.err;
    EXPECT_TRUE(exists(box.path("out")));
}

}  // namespace
