// What the reports of verify, repair and decode say: every repair made is reported, a
// recovery file of another file is called so, and a write error says what was left as it
// was (and leaves it so).
#include <cstdlib>

#include "cli_test.h"

using namespace clitest;

namespace {

// Damage that a decode repairs in full, and that its report must still show.
struct RepairedCase {
    const char* label;
    Bytes (*data)();
    void (*damage)(Bytes& container);
};

Bytes sparse() {
    Bytes b(2 * kMiB, 0);
    const Bytes some = randomBytes(100000, 61);
    std::copy(some.begin(), some.end(), b.begin() + 1000000);
    return b;
}

const RepairedCase kRepairedCases[] = {
    // 100000 bytes of the data repeated: every later slice is found moved.
    {"DuplicatedRange", [] { return randomBytes(3000000, 62); },
     [](Bytes& c) {
         const Bytes copy(c.begin() + 900000, c.begin() + 1000000);
         c.insert(c.begin() + 1000000, copy.begin(), copy.end());
     }},
    // A container that is nearly all records: they are what is repaired.
    {"OneByteFile", [] { return Bytes{0x78}; },
     [](Bytes& c) {
         for (size_t i = 0; i < c.size(); i += 50) c[i] ^= 0x55;
     }},
    // Damaged slices of zeros, found intact wherever other zeros are.
    {"SparseFile", sparse,
     [](Bytes& c) {
         std::mt19937 rng(63);
         for (int i = 0; i < 100; ++i) c[255 + rng() % 200000] ^= nonzero(rng);
     }},
};

class Repaired : public CliTest, public ::testing::WithParamInterface<RepairedCase> {};

TEST_P(Repaired, DecodeReportsWhatItRepaired) {
    const RepairedCase& c = GetParam();
    const Bytes data = c.data();
    writeFile(box.path("f"), data);
    ASSERT_EQ(run("encode f c").status, 0);
    Bytes container = file("c");
    c.damage(container);
    writeFile(box.path("c"), container);
    const RunResult v = run("verify c");
    EXPECT_EQ(v.status, 1) << v.out << v.err;
    EXPECT_TRUE(contains(v.out, "all of the damage can be repaired")) << v.out;
    const RunResult d = run("decode c out", "out", &data);
    ASSERT_EQ(d.status, 0) << d.out << d.err;
    EXPECT_EQ(file("out"), data);
    EXPECT_TRUE(contains(d.out, "\ndamage: ")) << d.out;
    EXPECT_TRUE(contains(d.out, "'out' is exactly the original (checked), the damage above repaired")) << d.out;
    expectConsistentReport(v.out);
    expectConsistentReport(d.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, Repaired, ::testing::ValuesIn(kRepairedCases),
                         [](const auto& p) { return std::string(p.param.label); });

TEST_F(CliTest, ARecoveryFileOfAnotherFileIsCalledSoAndTouchesNothing) {
    const Bytes recorded = randomBytes(300000, 64), other = randomBytes(200000, 65);
    writeFile(box.path("g"), recorded);
    ASSERT_EQ(run("create g").status, 0);
    writeFile(box.path("g"), other);
    for (const char* cmd : {"verify g.rux", "repair g.rux"}) {
        SCOPED_TRACE(cmd);
        const RunResult r = run(cmd);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(contains(r.out, "file g: this recovery file belongs to another file: it protects 'g' of "
                                    "300000 bytes")) << r.out;
        EXPECT_TRUE(contains(r.out, "the file of that name has 200000 bytes")) << r.out;
        EXPECT_TRUE(listedRanges(r.out).empty()) << r.out;
        EXPECT_EQ(file("g"), other);
        EXPECT_FALSE(exists(box.path("g.1")));
    }
    // A recovery file under another file's name says which file it protects.
    writeFile(box.path("h"), other);
    fs::copy_file(fs::path(box.path("g.rux")), fs::path(box.path("h.rux")));
    const RunResult renamed = run("verify h.rux");
    EXPECT_TRUE(contains(renamed.out, "note: this recovery file protects 'g', not 'h'")) << renamed.out;
}

// A recovery file or container cut short in region 1's parity: region 2 and everything
// after it are gone. A container loses their data, and only that is listed; a recovery file
// loses only their protection.
TEST_F(CliTest, CutShortOnlyTheDataOfTheLostRegionsIsListed) {
    const Bytes data = randomBytes(kThreeRegions, 69);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run(std::string("create ") + kSmallCode + " f").status, 0);
    ASSERT_EQ(run(std::string("encode ") + kSmallCode + " f c").status, 0);
    const Layout side = layoutOf(kThreeRegions, 20, 16, false);
    const Layout container = layoutOf(kThreeRegions, 20, 16, true);
    // Half of region 1's parity kept: its first record copy and two of its parity slices.
    const uint64_t ruxCut = recoveryRegionStart(side, 1, recordBytes(24 + 8 + 2 + 1)) + kHeaderCopy +
                            side.regionRecord() + 2 * side.fullSlice;
    const uint64_t containerCut = container.regions[1].begin + container.regions[1].length + kHeaderCopy +
                                  container.regionRecord() + 2 * container.fullSlice;
    // The container loses region 2's data with it: only that is listed.
    Bytes c = file("c");
    c.resize(z(containerCut));
    writeFile(box.path("c"), c);
    const RunResult r = run("verify c");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(listedRanges(r.out), (Ranges{{side.regions[2].data, kThreeRegions - 1}})) << r.out;
    EXPECT_FALSE(contains(r.out, "data hash")) << r.out;
    expectConsistentReport(r.out);
    // The recovery file loses only region 2's protection: the file's data there, intact, is
    // shown exact by the data hash, and a burst in region 0 is still repaired.
    Bytes rux = file("f.rux");
    rux.resize(z(ruxCut));
    writeFile(box.path("f.rux"), rux);
    const RunResult v = run("verify f.rux");
    EXPECT_EQ(v.status, 0) << v.out << v.err;
    EXPECT_TRUE(listedRanges(v.out).empty()) << v.out;
    EXPECT_TRUE(contains(v.out, "matches the recorded data hash")) << v.out;
    Bytes damaged = data;
    burst(damaged, 1000, 3 * side.fullSlice, 70);
    writeFile(box.path("f"), damaged);
    const RunResult repaired = run("repair f.rux", "f", &data);
    EXPECT_EQ(repaired.status, 0) << repaired.out << repaired.err;
    EXPECT_EQ(file("f"), data);
    expectConsistentReport(repaired.out);
}

// Sets a variable of the environment that the tool inherits, for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
#ifdef _WIN32
        _putenv_s(name, value.c_str());
#else
        setenv(name, value.c_str(), 1);
#endif
    }
    ~ScopedEnvironment() {
#ifdef _WIN32
        _putenv_s(name_, "");
#else
        unsetenv(name_);
#endif
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
};

// A disk that fills up while repair or decode writes: the error says the originals are
// unchanged, and they are, byte for byte, with nothing left beside them.
TEST_F(CliTest, AFullDiskLeavesTheOriginalsUnchangedAndSaysSo) {
    const Bytes data = randomBytes(kMiB, 66);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run("create f").status, 0);
    ASSERT_EQ(run("encode f c").status, 0);
    Bytes damaged = data;
    burst(damaged, 1000, 20000, 67);
    writeFile(box.path("f"), damaged);
    Bytes container = file("c");
    burst(container, 1000, 20000, 68);
    writeFile(box.path("c"), container);
    const std::vector<std::string> before = box.entries();
    const struct {
        const char* command;
        const char* says;
    } cases[] = {
        {"repair f.rux", "write error: No space left on device; nothing was replaced: the files are unchanged"},
        {"decode c out", "write error: No space left on device; 'out' was not written, and 'c' is unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        for (const char* room : {"0", "300000"}) {
            SCOPED_TRACE(room);
            const ScopedEnvironment full("RUXRS_TEST_DISK_FULL_AFTER", room);
            const RunResult r = run(c.command);
            EXPECT_EQ(r.status, 2) << r.out << r.err;
            EXPECT_TRUE(contains(r.err, c.says)) << r.err;
            EXPECT_EQ(file("f"), damaged);
            EXPECT_EQ(file("c"), container);
            EXPECT_EQ(box.entries(), before);
        }
    }
}

}  // namespace
