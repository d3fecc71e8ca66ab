// The options that shape a run: -s (the slice size), -m (the memory limit), -v (the detail
// of the report), and repair's --no-backup and -p (what is kept and removed afterwards),
// each as a user runs it, in the text report and in the --json document.
#include <nlohmann/json.hpp>

#include "cli_test.h"

using namespace clitest;
using Json = nlohmann::json;

namespace {

class Options : public CliTest {
protected:
    Json runJson(const std::string& args) {
        const RunResult r = run(args + " --json");
        Json doc = Json::parse(r.out, nullptr, false);
        EXPECT_FALSE(doc.is_discarded()) << args << ": " << r.out << r.err;
        EXPECT_EQ(doc.value("exit_status", -1), r.status) << r.out;
        return doc;
    }
};

// A container's size follows from the slice size -s gave, by the layout computed apart
// from the tool; a small input keeps slices no larger than it needs.
TEST_F(Options, SliceSizeSetsTheLayoutOfContainersAndRecoveryFiles) {
    const Bytes data = randomBytes(1000000, 71);
    writeFile(box.path("f"), data);
    const struct {
        const char* option;
        uint64_t slice;
    } cases[] = {{"-s 4K", 4096}, {"--slice-size=1000", 1000}, {"-s 64k", 65536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const uint64_t slice = std::min<uint64_t>(c.slice, ceilDiv(data.size(), 223));
        const Json enc = runJson(std::string("encode -f f c ") + c.option);
        ASSERT_EQ(enc["exit_status"], 0) << enc.dump();
        EXPECT_EQ(enc["options"]["slice_size"], c.slice);
        EXPECT_EQ(enc["outputs"][0]["slice"], slice);
        EXPECT_EQ(file("c").size(), layoutOf(data.size(), 255, 223, true, slice).size);
        Bytes container = file("c");
        burst(container, 300000, 3000, 72);
        writeFile(box.path("c"), container);
        EXPECT_EQ(run("decode -f c out", "out", &data).status, 0);
        EXPECT_EQ(file("out"), data);
    }
    const RunResult created = run("create -s 2000 f");
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_TRUE(contains(created.out, "slices of 2000 bytes")) << created.out;
    EXPECT_EQ(file("f.rux").size(), recoveryFileSize(layoutOf(data.size(), 255, 223, false, 2000), "f"));
}

// A memory limit makes the chosen slices smaller, refuses a slice that does not fit, and
// lets a restore run one region at a time down to the least it needs, which it names.
TEST_F(Options, MemoryLimitBoundsTheRegionsInFlight) {
    const Bytes data = randomBytes(3 * kMiB, 73);
    writeFile(box.path("f"), data);
    const Json small = runJson("create -m 2 f");
    ASSERT_EQ(small["exit_status"], 0) << small.dump();
    EXPECT_EQ(small["options"]["memory_limit_mib"], 2);
    // Three regions of 255 slices in flight within 2 MiB: slices of at most 2741 bytes.
    EXPECT_LE(small["outputs"][0]["slice"].get<uint64_t>(), 2 * kMiB / (3 * 255));
    EXPECT_LE(small["outputs"][0]["memory_in_flight"].get<uint64_t>(), 2 * kMiB);
    EXPECT_EQ(run("verify f.rux").status, 0);

    const RunResult refused = run("create -f -m 16 -s 64K f");
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "over the memory limit of 16 MiB")) << refused.err;

    // RS(20,16) with slices of 64 KiB: three regions; one in flight and the search around
    // it take 10.5 MiB, two 11.75 MiB.
    ASSERT_EQ(run(std::string("create -f ") + kSmallCode + " -s 64K f").status, 0);
    ASSERT_EQ(run(std::string("encode ") + kSmallCode + " -s 64K f c").status, 0);
    Bytes damaged = data, container = file("c");
    // A burst in each region: two slices of its four parity slices' reach, at most.
    for (const uint64_t at : {uint64_t{100000}, uint64_t{1400000}, uint64_t{2800000}}) {
        burst(damaged, at, 60000, 74);
        burst(container, at, 60000, 75);
    }
    writeFile(box.path("f"), damaged);
    writeFile(box.path("c"), container);
    const RunResult tooSmall = run("verify -m 10 f.rux");
    EXPECT_EQ(tooSmall.status, 2);
    EXPECT_TRUE(contains(tooSmall.err, "need a memory limit of at least 11 MiB, not 10")) << tooSmall.err;
    EXPECT_EQ(file("f"), damaged);
    for (const char* limit : {"11", "12"}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(run(std::string("decode -f -m ") + limit + " c out", "out", &data).status, 0);
        EXPECT_EQ(file("out"), data);
    }
    const RunResult repaired = run("repair -m 11 f.rux", "f", &data);
    EXPECT_EQ(repaired.status, 0) << repaired.out << repaired.err;
    EXPECT_EQ(file("f"), data);
}

// -v adds a line for every file, intact ones too, and for every damaged region.
TEST_F(Options, VerboseNamesEveryFileAndEveryDamagedRegion) {
    const Bytes a = randomBytes(kThreeRegions, 76), b = randomBytes(5000, 77);
    writeFile(box.path("a"), a);
    writeFile(box.path("b"), b);
    const RunResult created = run(std::string("create -v ") + kSmallCode + " -o set.rux a b");
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_TRUE(contains(created.out, "regions: 3 of up to")) << created.out;
    EXPECT_TRUE(contains(created.out, "file a: 2621440 bytes")) << created.out;
    EXPECT_TRUE(contains(created.out, "file b: 5000 bytes")) << created.out;

    Bytes damaged = a;
    burst(damaged, 1200000, 1000, 78);  // region 1 only (slices of 54614 bytes)
    writeFile(box.path("a"), damaged);
    const RunResult plain = run("verify set.rux");
    EXPECT_FALSE(contains(plain.out, "region 1")) << plain.out;
    EXPECT_FALSE(contains(plain.out, "file b:")) << plain.out;
    const RunResult v = run("verify -v set.rux");
    EXPECT_EQ(v.status, 1);
    EXPECT_TRUE(contains(v.out, "\nregion 1 (data bytes ")) << v.out;
    EXPECT_TRUE(contains(v.out, "record intact; data slices 0 moved, 1 rebuilt, 0 not restored; parity slices 0 "
                                "moved, 0 rebuilt, 0 not restored; 3 sectors erased; parity used 1 of 4; 1000 bytes "
                                "corrected\n")) << v.out;
    EXPECT_FALSE(contains(v.out, "region 0")) << v.out;
    EXPECT_FALSE(contains(v.out, "region 2")) << v.out;
    EXPECT_TRUE(contains(v.out, "file a: damaged, 2621440 bytes (2.6 MB) recorded, 47 of its 48 data slices")) << v.out;
    EXPECT_TRUE(contains(v.out, "file b: intact, 5000 bytes recorded, 1 of its 1 data slices")) << v.out;
    expectConsistentReport(v.out);
}

// Repair without a backup, and -p: the recovery file and this run's backups removed once
// every file is exact, nothing removed when anything is not.
TEST_F(Options, RepairKeepsOrRemovesWhatItWasToldTo) {
    const Bytes data = randomBytes(kThreeRegions, 79);
    const auto damageAndProtect = [&](uint64_t bytes) {
        writeFile(box.path("f"), data);
        ASSERT_EQ(run(std::string("create -f ") + kSmallCode + " f").status, 0);
        Bytes damaged = data;
        burst(damaged, 100000, bytes, 80);
        writeFile(box.path("f"), damaged);
    };
    const struct {
        const char* options;
        uint64_t damage;
        int status;
        bool backup, recoveryKept;
    } cases[] = {
        {"", 20000, 0, true, true},
        {"--no-backup", 20000, 0, false, true},
        {"-p", 20000, 0, false, false},
        {"-p --no-backup", 20000, 0, false, false},
        {"-p", 0, 0, false, false},         // found intact: purged too
        {"-p", 500000, 1, false, true},     // beyond reach: nothing removed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " damage " + std::to_string(c.damage));
        fs::remove(fs::path(box.path("f.1")));
        damageAndProtect(c.damage);
        const Bytes before = file("f");
        const Json doc = runJson(std::string("repair ") + c.options + " f.rux");
        EXPECT_EQ(doc["exit_status"], c.status) << doc.dump();
        EXPECT_EQ(doc["options"]["backup"], !contains(c.options, "--no-backup"));
        EXPECT_EQ(doc["options"]["purge"], contains(c.options, "-p"));
        EXPECT_EQ(file("f"), c.status == 0 ? data : before);
        EXPECT_EQ(exists(box.path("f.1")), c.backup);
        if (c.backup) {
            EXPECT_EQ(file("f.1"), before);
        }
        EXPECT_EQ(exists(box.path("f.rux")), c.recoveryKept);
        // The backup first, by its path (as files[].backup gives it while it exists), then
        // the recovery file as given.
        const bool backupPurged = !c.recoveryKept && c.damage > 0 && !contains(c.options, "--no-backup");
        const Json& purged = doc["purged"];
        ASSERT_EQ(purged.size(), (backupPurged ? 1u : 0u) + (c.recoveryKept ? 0u : 1u)) << doc.dump();
        if (backupPurged) {
            EXPECT_TRUE(purged[0]["name"].get<std::string>().ends_with("f.1")) << doc.dump();
        }
        if (!c.recoveryKept) {
            EXPECT_EQ(purged.back()["name"], "f.rux");
        }
    }
    // The text report names what was removed, a backup first; and says when nothing was.
    damageAndProtect(20000);
    fs::remove(fs::path(box.path("f.1")));
    const RunResult kept = run("repair -p f.rux");
    EXPECT_EQ(kept.status, 0) << kept.out << kept.err;
    EXPECT_TRUE(contains(kept.out, "f.1'\npurged: removed 'f.rux'\n")) << kept.out;
    EXPECT_TRUE(contains(kept.out, "\npurged: removed '")) << kept.out;
    EXPECT_FALSE(exists(box.path("f.1")));
    damageAndProtect(500000);
    const RunResult refused = run("repair -p f.rux");
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.out, "purge: nothing removed, as not every file is exactly the original")) << refused.out;
    EXPECT_TRUE(exists(box.path("f.rux")));
}

}  // namespace
