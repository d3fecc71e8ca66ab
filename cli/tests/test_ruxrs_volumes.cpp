// A recovery file split into volumes (create --volumes): each volume holds a share of every
// region's parity slices, any one of them finds the others beside it, and a volume lost,
// damaged or of another set costs only its share.
#include "cli_test.h"

namespace clitest {
namespace {

using Json = nlohmann::json;

// RS(24,16) in four volumes: each holds parity slices j, j + 4 of every region.
constexpr int kN = 24, kK = 16, kVolumes = 4;
constexpr const char* kCode = "-n 24 -k 16 --volumes 4";

std::string volume(int v) { return "SET.vol" + std::to_string(v) + "-of-4.rux"; }

// The line a volume not read gets: "'NAME': what: its parity slices count as lost".
std::string volumeLine(int v, const std::string& what) {
    return std::string("'").append(volume(v)).append("': ").append(what).append(": its parity slices count as lost");
}

// Where each region's header copies and records lie in a volume of layout (of RS(24,16) in
// four volumes, two parity slices each): [header copy, record, slice, middle block, slice,
// header copy, record], the middle block a header copy, the record's third copy and a copy of
// the set record; copy 2 of each is the middle one.
struct VolumeRegion {
    uint64_t headerCopy[3], record[3], parity, set;
};
const uint64_t kSetBytes = recordBytes(24 + 8 + 2 + 1);
std::vector<VolumeRegion> volumeRegions(const Layout& layout) {
    const uint64_t record = layout.regionRecord();
    std::vector<VolumeRegion> regions;
    uint64_t at = kHeaderBytes + kSetBytes;
    for (const Region& r : layout.regions) {
        const uint64_t parity = at + kHeaderCopy + record, middle = parity + r.slice;
        const uint64_t set = middle + kHeaderCopy + record, second = set + kSetBytes + r.slice;
        regions.push_back({{at, second, middle}, {at + kHeaderCopy, second + kHeaderCopy, middle + kHeaderCopy}, parity, set});
        at = second + kHeaderCopy + record;
    }
    return regions;
}

void zero(Bytes& b, uint64_t from, uint64_t count) {
    std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(from), count, uint8_t{0});
}

// A volume with both ends damaged: its header and first set record copy, its last set record
// copy and trailer zeroed.
void loseEnds(Bytes& vol) {
    const uint64_t ends = kHeaderBytes + kSetBytes;
    zero(vol, 0, ends);
    zero(vol, vol.size() - ends, ends);
}

// Both ends damaged, and every header copy inside it zeroed, so that nothing in it describes
// the set.
void loseHeaders(Bytes& vol, const Layout& layout) {
    loseEnds(vol);
    for (const VolumeRegion& r : volumeRegions(layout))
        for (uint64_t at : r.headerCopy) zero(vol, at, kHeaderCopy);
}

// Both ends damaged, and each region's first and last header copy and record zeroed: the
// header, the region records and the set record are left in the middle blocks alone.
void loseAllButMiddle(Bytes& vol, const Layout& layout) {
    loseEnds(vol);
    for (const VolumeRegion& r : volumeRegions(layout))
        for (int copy = 0; copy < 2; ++copy) zero(vol, r.headerCopy[copy], kHeaderCopy + layout.regionRecord());
}

class VolumesTest : public CliTest {
public:
    void SetUp() override {
        original = randomBytes(z(kThreeRegions), 19);
        writeFile(box.path("a"), original);
        const RunResult r = run(std::string("create ") + kCode + " -o SET.rux a");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        layout = layoutOf(original.size(), kN, kK, false);
        ASSERT_EQ(layout.regions.size(), 3u);
    }
    Json verifyJson(const std::string& named) {
        const RunResult r = run("verify --json " + named);
        return Json::parse(r.out);
    }

    Bytes original;
    Layout layout;
};

TEST_F(VolumesTest, CreateWritesTheVolumesEachVerifyingAlone) {
    for (int v = 1; v <= kVolumes; ++v) EXPECT_TRUE(exists(box.path(volume(v)))) << volume(v);
    EXPECT_FALSE(exists(box.path("SET.rux")));
    // Each volume: the header, the set record at both ends, the trailer, and per region three
    // header copies, three records, a set record in its middle block and its 2 of the 8
    // parity slices.
    uint64_t size = 2 * kHeaderBytes + 2 * kSetBytes;
    for (const Region& r : layout.regions) size += 3 * (kHeaderCopy + layout.regionRecord()) + kSetBytes + 2 * r.slice;
    for (int v = 1; v <= kVolumes; ++v) EXPECT_EQ(file(volume(v)).size(), size) << volume(v);
    // All of them: every slice where its volume put it, every sector passing its check.
    const RunResult all = run("verify " + volume(2));
    EXPECT_EQ(all.status, 0) << all.out << all.err;
    EXPECT_TRUE(contains(all.out, "volumes: 4 of 4 found")) << all.out;
    EXPECT_TRUE(contains(all.out, "result: intact")) << all.out;
    // Any one volume, the others gone: the file is intact, the recovery data incomplete.
    const std::string keep = volume(3);
    for (int v = 1; v <= kVolumes; ++v)
        if (volume(v) != keep) fs::rename(box.path(volume(v)), box.path(volume(v) + ".away"));
    const RunResult alone = run("verify " + keep);
    EXPECT_EQ(alone.status, 0) << alone.out << alone.err;
    // A volume's name suggests the name it was split from.
    EXPECT_TRUE(contains(alone.out, "not 'SET' as its name suggests")) << alone.out;
    EXPECT_TRUE(contains(alone.out, "volumes: 1 of 4 found")) << alone.out;
    EXPECT_TRUE(contains(alone.out, std::string("\n").append(volumeLine(1, "missing")).append("\n"))) << alone.out;
}

// What becomes of the volumes, and of the data, and what a repair named with any one volume
// must then give.
struct VolumeCase {
    const char* what;
    std::vector<int> lost;      // volumes removed (1 ... 4)
    int foreign;                // a volume replaced by the same volume of another set, or 0
    int damagedVolume;          // a volume whose parity of region 1 is overwritten, or 0
    uint64_t slicesHit;         // data slices of region 1 a burst damages
    bool exact;                 // within the parity left
    bool namedHeadersLost = false;  // the volume named with both ends damaged (loseHeaders)
    bool middleLeft = false;        // every volume there left with its middle blocks (loseAllButMiddle)
    int headersLost = 0;            // another volume than the one named with loseHeaders, or 0
};

class VolumeTable : public VolumesTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeTable, RepairsWithWhatTheVolumesLeft) {
    const VolumeCase& c = GetParam();
    if (c.foreign != 0) {
        fs::create_directories(box.path("other"));
        writeFile(box.path("other/a"), randomBytes(z(kThreeRegions), 77));
        ASSERT_EQ(run(std::string("create ") + kCode + " -o other/SET.rux other/a").status, 0);
        fs::rename(box.path("other/" + volume(c.foreign)), box.path(volume(c.foreign)));
    }
    for (int v : c.lost) fs::remove(box.path(volume(v)));
    if (c.damagedVolume != 0) {
        // The volume's first parity slice of region 1 overwritten: its sectors fail their checks.
        Bytes vol = file(volume(c.damagedVolume));
        burst(vol, volumeRegions(layout)[1].parity, layout.regions[1].slice, 5);
        writeFile(box.path(volume(c.damagedVolume)), vol);
    }
    const Region& r = layout.regions[1];
    Bytes damaged = original;
    burst(damaged, r.begin + 2 * r.slice, c.slicesHit * r.slice, 23);
    writeFile(box.path("a"), damaged);

    // Named with a volume that is there, not the first.
    int named = kVolumes;
    while (std::find(c.lost.begin(), c.lost.end(), named) != c.lost.end() || named == c.foreign ||
           named == c.damagedVolume || named == c.headersLost)
        --named;
    if (c.namedHeadersLost) {
        Bytes vol = file(volume(named));
        loseHeaders(vol, layout);
        writeFile(box.path(volume(named)), vol);
    }
    if (c.headersLost != 0) {
        Bytes vol = file(volume(c.headersLost));
        loseHeaders(vol, layout);
        writeFile(box.path(volume(c.headersLost)), vol);
    }
    for (int v = 1; v <= kVolumes && c.middleLeft; ++v) {
        if (!exists(box.path(volume(v)))) continue;
        Bytes vol = file(volume(v));
        loseAllButMiddle(vol, layout);
        writeFile(box.path(volume(v)), vol);
    }
    const Json doc = verifyJson(volume(named));
    ASSERT_EQ(doc["volumes"].size(), 4u) << doc.dump();
    for (int v = 1; v <= kVolumes; ++v) {
        const Json& entry = doc["volumes"][z(static_cast<uint64_t>(v - 1))];
        EXPECT_EQ(entry["index"], v);
        EXPECT_EQ(entry["name"], volume(v));
        const bool lost = std::find(c.lost.begin(), c.lost.end(), v) != c.lost.end();
        EXPECT_EQ(entry["status"], lost ? "missing" : v == c.foreign ? "not used" : "found") << entry.dump();
        // A volume not read is named, and what it costs said.
        if (lost) EXPECT_EQ(entry["message"], volumeLine(v, "missing"));
        else if (v == c.foreign)
            EXPECT_EQ(entry["message"],
                      volumeLine(v, "not used (a volume of another recovery set (another data hash or code))"));
        else EXPECT_EQ(entry["message"], "");
    }
    // Both ends of the volume named lost: the set described by the others' header, the most
    // of them agree on (another set's volume beside them is outvoted).
    const std::string describedBy = std::string("the header and the trailer of '").append(volume(named)).append("' were lost");
    EXPECT_EQ(contains(doc["notes"].dump(), describedBy), c.namedHeadersLost) << doc["notes"].dump();
    // Only the middle blocks left: the header is one of their copies.
    EXPECT_EQ(contains(doc["notes"].dump(), "the header and the trailer were lost; a copy was found by its magic"),
              c.middleLeft)
        << doc["notes"].dump();
    // Another volume with nothing left to describe it: found by its name, its parity read.
    const std::string parityRead = std::string("the header, the trailer and every header copy of '")
                                       .append(volume(c.headersLost))
                                       .append("' were lost; its parity slices were read");
    EXPECT_EQ(contains(doc["notes"].dump(), parityRead), c.headersLost != 0) << doc["notes"].dump();

    const RunResult rep = run("repair " + volume(named), "a", &original);
    expectConsistentReport(rep.out);
    if (c.exact) {
        EXPECT_EQ(rep.status, 0) << rep.out << rep.err;
        EXPECT_EQ(file("a"), original);
        return;
    }
    EXPECT_EQ(rep.status, 1) << rep.out << rep.err;
    const Ranges ranges = listedRanges(rep.out);
    ASSERT_FALSE(ranges.empty()) << rep.out;
    const auto hit = slicesHit(r, 2 * r.slice, c.slicesHit * r.slice);
    for (const auto& range : ranges) {
        EXPECT_GE(range.first, hit.first) << rep.out;
        EXPECT_LE(range.second, hit.second) << rep.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeTable,
    ::testing::Values(VolumeCase{"all volumes, damage of 8 slices", {}, 0, 0, 8, true},
                      VolumeCase{"one lost, damage within the 6 left", {2}, 0, 0, 6, true},
                      VolumeCase{"one lost, damage of 7 slices", {2}, 0, 0, 7, false},
                      VolumeCase{"two lost, damage within the 4 left", {1, 3}, 0, 0, 4, true},
                      VolumeCase{"two lost, damage of 5 slices", {1, 3}, 0, 0, 5, false},
                      VolumeCase{"another set's volume beside them", {}, 2, 0, 6, true},
                      VolumeCase{"another set's volume, damage of 7 slices", {}, 2, 0, 7, false},
                      VolumeCase{"a damaged volume's slice, damage within the rest", {}, 0, 1, 7, true},
                      VolumeCase{"a damaged volume and one lost, damage of 6", {4}, 0, 1, 6, false},
                      VolumeCase{"the named volume's headers lost, damage of 8 slices", {}, 0, 0, 8, true, true},
                      VolumeCase{"the named volume's headers lost and one lost, damage of 6", {2}, 0, 0, 6, true, true},
                      VolumeCase{"the named volume's headers lost and one lost, damage of 7", {2}, 0, 0, 7, false, true},
                      VolumeCase{"the named volume's headers lost, another set's volume 1", {}, 1, 0, 6, true, true},
                      VolumeCase{"only the middle blocks left, damage of 8 slices", {}, 0, 0, 8, true, false, true},
                      VolumeCase{"only the middle blocks left and one lost, damage of 6", {2}, 0, 0, 6, true, false, true},
                      VolumeCase{"only the middle blocks left and one lost, damage of 7", {2}, 0, 0, 7, false, false, true},
                      VolumeCase{"another volume's headers lost, damage of 8 slices", {}, 0, 0, 8, true, false, false, 1},
                      VolumeCase{"another volume's headers lost and one lost, damage of 6", {2}, 0, 0, 6, true, false, false, 1},
                      VolumeCase{"another volume's headers lost and one lost, damage of 7", {2}, 0, 0, 7, false, false, false, 1}),
    [](const ::testing::TestParamInfo<VolumeCase>& p) {
        std::string name;
        for (const char* c = p.param.what; *c != 0; ++c)
            name += (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ? *c : '_';
        return name;
    });

// The files' names: SET.rux gives SET.vol1-of-4.rux, other names get the tag appended; a
// volume renamed is used alone, and says why the others were not looked for.
TEST_F(VolumesTest, NamesAndARenamedVolume) {
    writeFile(box.path("b"), randomBytes(5000, 3));
    ASSERT_EQ(run("create -n 24 -k 16 --volumes 3 -o b.recovery b").status, 0);
    for (int v = 1; v <= 3; ++v) EXPECT_TRUE(exists(box.path("b.recovery.vol" + std::to_string(v) + "-of-3")));
    fs::rename(box.path(volume(2)), box.path("renamed.rux"));
    const RunResult r = run("verify renamed.rux");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "volumes: 1 of 4 found")) << r.out;
    EXPECT_TRUE(contains(r.out, "not looked for")) << r.out;
    // More volumes than parity slices is refused.
    EXPECT_EQ(run("create -n 24 -k 16 --volumes 9 -f -o c.rux b").status, 2);
}

// The records of the volume named damaged beyond repair, every copy of its region records
// and set record zeroed: each chunk of them is taken from another volume where it passes its check,
// so the data is still checked and repaired with all of the parity.
TEST_F(VolumesTest, RecordsDamagedInTheVolumeNamedAreReadFromTheOthers) {
    Bytes named = file(volume(1));
    zero(named, kHeaderBytes, kSetBytes);
    for (const VolumeRegion& g : volumeRegions(layout)) {
        for (uint64_t r : g.record) zero(named, r, layout.regionRecord());
        zero(named, g.set, kSetBytes);
    }
    zero(named, named.size() - kHeaderBytes - kSetBytes, kSetBytes);
    writeFile(box.path(volume(1)), named);
    const Region& r = layout.regions[2];
    Bytes damaged = original;
    burst(damaged, r.begin + r.slice, 7 * r.slice, 31);
    writeFile(box.path("a"), damaged);
    const RunResult rep = run("repair " + volume(1), "a", &original);
    EXPECT_EQ(rep.status, 0) << rep.out << rep.err;
    EXPECT_FALSE(contains(rep.out, "record of")) << rep.out;
    EXPECT_TRUE(contains(rep.out, "note: records damaged in 'SET.vol1-of-4.rux' were read from the other volumes"))
        << rep.out;
    EXPECT_EQ(file("a"), original);
}

// --volume-size: the fewest volumes of at most that size; the document names them.
TEST_F(VolumesTest, VolumeSizeGivesTheFewestVolumesWithinIt) {
    const uint64_t four = file(volume(1)).size();
    const RunResult r = run("create -n 24 -k 16 -f --json --volume-size " + std::to_string(four) + " -o S.rux a");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Json doc = Json::parse(r.out);
    EXPECT_EQ(doc["options"]["volume_size"], four);
    const Json& out = doc["outputs"][0];
    ASSERT_EQ(out["volumes"].size(), 4u) << out.dump();
    uint64_t bytes = 0;
    for (int v = 1; v <= kVolumes; ++v) {
        const std::string name = "S.vol" + std::to_string(v) + "-of-4.rux";
        EXPECT_EQ(out["volumes"][z(static_cast<uint64_t>(v - 1))]["name"], name);
        EXPECT_EQ(file(name), file(volume(v))) << name;  // the same bytes as --volumes 4 wrote
        bytes += file(name).size();
    }
    EXPECT_EQ(out["bytes"], bytes);
    // One byte less needs more volumes (8: one parity slice each); too small is refused.
    ASSERT_EQ(run("create -n 24 -k 16 -f --volume-size " + std::to_string(four - 1) + " -o T.rux a").status, 0);
    EXPECT_TRUE(exists(box.path("T.vol1-of-8.rux")));
    const RunResult small = run("create -n 24 -k 16 -f --volume-size 1000 -o U.rux a");
    EXPECT_EQ(small.status, 2);
    EXPECT_TRUE(contains(small.err, "cannot hold this recovery data")) << small.err;
    EXPECT_FALSE(exists(box.path("U.vol1-of-8.rux")));
}

// The recovery file named as create was told it, no file of that name there: its first
// volume found is read. --purge after the repair removes every volume read, and nothing else.
TEST_F(VolumesTest, TheNameGivenFindsTheVolumesAndPurgeRemovesThem) {
    fs::remove(box.path(volume(1)));
    writeFile(box.path("SET.vol01-of-4.rux"), Bytes(100, 1));  // not a name create writes
    Bytes damaged = original;
    burst(damaged, 1000, 3000, 8);
    writeFile(box.path("a"), damaged);
    const RunResult r = run("repair -p --no-backup SET.rux", "a", &original);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "volumes: 3 of 4 found")) << r.out;
    EXPECT_TRUE(exists(box.path("SET.vol01-of-4.rux")));
    for (int v = 1; v <= kVolumes; ++v) EXPECT_FALSE(exists(box.path(volume(v)))) << volume(v);
    EXPECT_EQ(file("a"), original);
}

// A volume named that is not there: the others read the set, and it is said missing.
TEST_F(VolumesTest, AVolumeNamedThatIsMissingIsReportedSo) {
    fs::remove(box.path(volume(3)));
    Bytes damaged = original;
    burst(damaged, 70000, 2000, 9);
    writeFile(box.path("a"), damaged);
    const std::string line = volumeLine(3, "missing");
    const Json doc = verifyJson(volume(3));
    EXPECT_EQ(doc["result"], "repairable") << doc.dump();
    EXPECT_EQ(doc["volumes"][2]["status"], "missing") << doc.dump();
    EXPECT_EQ(doc["volumes"][2]["message"], line) << doc.dump();
    const RunResult rep = run("repair " + volume(3), "a", &original);
    EXPECT_EQ(rep.status, 0) << rep.out << rep.err;
    EXPECT_TRUE(contains(rep.out, std::string("volumes: 3 of 4 found\n").append(line).append("\n"))) << rep.out;
    EXPECT_EQ(file("a"), original);
    // Not named as a volume: nothing else is looked for.
    EXPECT_EQ(run("verify SET.vol3-of-04.rux").status, 2);
    // The files repaired, the lost volume is the recovery file's own damage, and the advice
    // makes a new one split the same way.
    const RunResult after = run("verify " + volume(1));
    EXPECT_EQ(after.status, 0) << after.out << after.err;
    EXPECT_TRUE(contains(after.out, "make a new one with 'ruxrs create --force --volumes 4'")) << after.out;
}

// Volumes checked in (tests/data/volumes, of tests/data/v3/sample): all four give an intact
// verify; two of them, volumes 1 and 3, repair three whole data slices and a sector in each
// of parity slices 0 (slice 16, volume 1) and 2 (slice 18, volume 3), chosen so that no
// column erases both: 4 missing + 3 + 1 = 8, all of the parity. Only the sector checks at
// each parity slice's phase in its own volume (slot 0 of region 0: offset 2686, phase 126,
// sectors [0, 386), [386, 898), [898, 1250)) keep the damaged parity slices' other sectors;
// erased whole, a column would need 9.
TEST(VolumesCheckedIn, StillVerifyAndRepair) {
    Sandbox box;
    const std::string dir = RUXRS_TEST_DATA;
    const Bytes original = readFile(dir + "/v3/sample");
    ASSERT_EQ(original.size(), 20000u);
    writeFile(box.path("sample"), original);
    for (int v = 1; v <= 4; ++v) {
        const std::string name = "sample.vol" + std::to_string(v) + "-of-4.rux";
        writeFile(box.path(name), readFile(dir + "/volumes/" + name));
    }
    const RunResult intact = box.ruxrs("verify sample.vol4-of-4.rux");
    EXPECT_EQ(intact.status, 0) << intact.out << intact.err;
    EXPECT_TRUE(contains(intact.out, "result: intact")) << intact.out;

    fs::remove(box.path("sample.vol2-of-4.rux"));
    fs::remove(box.path("sample.vol4-of-4.rux"));
    const Layout l = layoutOf(20000, 24, 16, false);
    const uint64_t slot0 = kHeaderBytes + 2 * recordBytes(24 + 8 + 2 + 6) + kHeaderCopy + l.regionRecord();
    ASSERT_EQ(slot0, 2686u);
    // Rotation 627 for slices of 1250: slice 16 starts at column 32, slice 18 at 36. Slice
    // 16's sector 1 holds columns [354, 866), slice 18's sector 0 columns [1214, 1250) and [0, 350).
    Bytes one = readFile(box.path("sample.vol1-of-4.rux"));
    burst(one, slot0 + 386 + 50, 100, 61);
    writeFile(box.path("sample.vol1-of-4.rux"), one);
    Bytes three = readFile(box.path("sample.vol3-of-4.rux"));
    burst(three, slot0 + 100, 100, 62);
    writeFile(box.path("sample.vol3-of-4.rux"), three);
    Bytes damaged = original;
    for (const uint64_t slice : {2u, 7u, 11u}) burst(damaged, slice * 1250, 1250, static_cast<uint32_t>(slice));
    writeFile(box.path("sample"), damaged);
    const RunResult r = box.ruxrs("repair sample.vol3-of-4.rux");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "volumes: 2 of 4 found")) << r.out;
    EXPECT_EQ(readFile(box.path("sample")), original);
}

// The checked-in volume 3 with both ends zeroed, all but its two parity slices: the set is
// described by volume 1's header, the records read from the others, and its parity slices
// still count: eight damaged data slices take all eight.
TEST(VolumesCheckedIn, AVolumeWithBothEndsLostStillRepairs) {
    Sandbox box;
    const std::string dir = RUXRS_TEST_DATA;
    const Bytes original = readFile(dir + "/v3/sample");
    for (int v = 1; v <= 4; ++v) {
        const std::string name = "sample.vol" + std::to_string(v) + "-of-4.rux";
        writeFile(box.path(name), readFile(dir + "/volumes/" + name));
    }
    Bytes three = readFile(box.path("sample.vol3-of-4.rux"));
    const uint64_t slot0 = 2686, parity = 2 * 1250;
    std::fill(three.begin(), three.begin() + static_cast<std::ptrdiff_t>(slot0), uint8_t{0});
    std::fill(three.begin() + static_cast<std::ptrdiff_t>(slot0 + parity), three.end(), uint8_t{0});
    writeFile(box.path("sample.vol3-of-4.rux"), three);
    Bytes damaged = original;
    for (const uint64_t slice : {0u, 2u, 5u, 7u, 9u, 11u, 13u, 15u})
        burst(damaged, slice * 1250, 1250, static_cast<uint32_t>(slice));
    writeFile(box.path("sample"), damaged);
    const RunResult r = box.ruxrs("repair sample.vol3-of-4.rux");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "note: the header and the trailer of 'sample.vol3-of-4.rux' were lost; the set is "
                                "described by the header of 'sample.vol1-of-4.rux'"))
        << r.out;
    EXPECT_EQ(readFile(box.path("sample")), original);
}

}  // namespace
}  // namespace clitest
