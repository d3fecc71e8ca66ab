// Damage as disks and transfers make it, against format 3's sector checks and spread
// records: scattered 512-byte sectors up to half the overhead, both ends of a file at once,
// half of a recovery file lost, the protection itself damaged, and damage beyond reach. The
// oracle is the original: a result is exact byte for byte, or the tool says it is not and
// lists every byte that differs.
#include "cli_test.h"

using namespace clitest;

namespace {

using Damager = void (*)(Bytes&, const Layout&);

// count distinct 512-byte sectors of b (aligned on b's offsets) overwritten with garbage.
void sectors(Bytes& b, uint64_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::set<uint64_t> hit;
    while (hit.size() < count) hit.insert(rng() % (b.size() / 512));
    for (uint64_t s : hit) burst(b, s * 512, 512, seed + 1);
}

// Sectors worth a share of the parity: the parity bytes of the data times share.
uint64_t sectorsFor(const Layout& l, double share) {
    const double parity = static_cast<double>(l.length) * static_cast<double>(l.parity()) / l.k;
    return static_cast<uint64_t>(parity * share / 512);
}

void ends(Bytes& b, uint64_t bytes, uint32_t seed) {
    burst(b, 0, bytes, seed);
    burst(b, b.size() - bytes, bytes, seed + 1);
}

constexpr uint64_t k64 = 64 * 1024;

// Every byte of got that differs from the original lies in a range listed.
void expectListed(const Bytes& got, const Bytes& original, const Ranges& listed) {
    EXPECT_FALSE(listed.empty());
    uint64_t outside = 0;
    for (size_t i = 0; i < original.size(); ++i) outside += got[i] != original[i] && !inRanges(listed, i) ? 1u : 0u;
    EXPECT_EQ(outside, 0u) << "bytes that differ and are not listed";
}
constexpr uint64_t kFourMiB = 4 * kMiB;

// A recovery file's case: damage to the protected file and to the recovery file.
struct RecoveryCase {
    const char* label;
    uint64_t size;
    const char* code;
    int n, k;
    Damager data, rux;
    bool exact;  // else beyond reach: not restored, every differing byte listed
};

const RecoveryCase kRecoveryCases[] = {
    {"ScatteredSectorsHalfTheOverhead", kFourMiB, "", 255, 223,
     [](Bytes& b, const Layout& l) { sectors(b, sectorsFor(l, 0.5), 1); }, nullptr, true},
    {"ScatteredSectorsInTheFileAndTheRecoveryFile", kFourMiB, "", 255, 223,
     [](Bytes& b, const Layout& l) { sectors(b, sectorsFor(l, 0.3), 2); },
     [](Bytes& b, const Layout&) { sectors(b, b.size() / 512 / 8, 3); }, true},
    {"BothEndsOfTheRecoveryFileAndABurstInTheData", kThreeRegions, kSmallCode, 20, 16,
     [](Bytes& b, const Layout& l) { burst(b, l.regions[1].data + 1000, k64, 4); },
     [](Bytes& b, const Layout&) { ends(b, k64, 5); }, true},
    {"SecondHalfOfTheRecoveryFileLostAndABurstInTheData", kThreeRegions, kSmallCode, 20, 16,
     [](Bytes& b, const Layout& l) { burst(b, l.regions[0].data + 5000, k64, 6); },
     [](Bytes& b, const Layout&) { b.resize(b.size() / 2); }, true},
    {"FirstHalfOfTheRecoveryFileZeroedAndABurstInTheData", kThreeRegions, kSmallCode, 20, 16,
     [](Bytes& b, const Layout& l) { burst(b, l.regions[2].data + 7000, k64, 7); },
     [](Bytes& b, const Layout&) { std::fill_n(b.begin(), b.size() / 2, 0); }, true},
    // Every record copy of region 1 and half its parity: nothing protects its data any more,
    // which the data hash still shows intact; damage elsewhere is repaired.
    {"ARegionsProtectionLost", kThreeRegions, kSmallCode, 20, 16,
     [](Bytes& b, const Layout& l) { burst(b, l.regions[0].data + 3000, 2 * l.fullSlice, 8); },
     [](Bytes& b, const Layout& l) {
         const uint64_t set = recordBytes(24 + 8 + 2 + 1);
         burst(b, recoveryRegionStart(l, 1, set), recoveryRegionBytes(l, 1, set), 9);
     },
     true},
    // A third of the recovery file's sectors and a quarter of the parity's worth in the
    // file: each region record has three copies, so that no codeword of it loses more than
    // its code repairs.
    {"ScatteredSectorsAThirdOfTheRecoveryFileAndInTheFile", kFourMiB, "", 255, 223,
     [](Bytes& b, const Layout& l) { sectors(b, sectorsFor(l, 0.25), 17); },
     [](Bytes& b, const Layout&) { sectors(b, b.size() / 512 / 3, 24); }, true},
    // One region: every copy of the header, the set record and the region record but those
    // in the middle of its parity lies within 16 KiB (a small file) or 64 KiB of an end.
    {"BothEndsOfASmallSingleRegionRecoveryFile", 200 * 1024, "", 255, 223,
     [](Bytes& b, const Layout&) { burst(b, 100000, 8192, 19); },
     [](Bytes& b, const Layout&) { ends(b, 16 * 1024, 20); }, true},
    {"BothEnds64KiBOfASingleRegionRecoveryFile", kMiB, "", 255, 223,
     [](Bytes& b, const Layout&) { burst(b, 300000, 16384, 21); },
     [](Bytes& b, const Layout&) { ends(b, k64, 22); }, true},
    {"ScatteredSectorsTwiceTheOverhead", kFourMiB, "", 255, 223,
     [](Bytes& b, const Layout& l) { sectors(b, sectorsFor(l, 2), 10); }, nullptr, false},
};

class SectorRecovery : public CliTest, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(SectorRecovery, RepairsExactlyOrListsEveryByteNotRestored) {
    const RecoveryCase& c = GetParam();
    const Bytes data = randomBytes(z(c.size), static_cast<uint32_t>(c.size) + 3);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run(std::string("create ") + c.code + " f").status, 0);
    const Layout l = layoutOf(c.size, c.n, c.k, false);
    Bytes damaged = data;
    if (c.data != nullptr) c.data(damaged, l);
    writeFile(box.path("f"), damaged);
    if (c.rux != nullptr) {
        Bytes rux = file("f.rux");
        c.rux(rux, l);
        writeFile(box.path("f.rux"), rux);
    }
    // Sectors are aligned on the file's offsets and cut at the slices' ends: each damaged
    // piece of a sector within one slice costs one.
    if (c.rux == nullptr && c.exact) {
        uint64_t differing = 0;
        for (const Region& g : l.regions)
            for (uint64_t a = g.data; a < g.data + g.length; a += g.slice) {
                const uint64_t b = std::min(a + g.slice, g.data + g.length);
                for (uint64_t at = a; at < b; at = (at / 512 + 1) * 512) {
                    const auto from = static_cast<std::ptrdiff_t>(at);
                    const auto to = static_cast<std::ptrdiff_t>(std::min(b, (at / 512 + 1) * 512));
                    differing += !std::equal(data.begin() + from, data.begin() + to, damaged.begin() + from) ? 1u : 0u;
                }
            }
        const nlohmann::json doc = nlohmann::json::parse(box.ruxrs("verify f.rux --json").out);
        EXPECT_EQ(doc["counts"]["sectors_erased"], differing) << doc.dump();
        for (const auto& g : doc["damage_map"]["regions"]) EXPECT_TRUE(g["within_reach"].get<bool>()) << g.dump();
    }
    const RunResult v = run("verify f.rux");
    const RunResult r = run("repair f.rux", "f", &data);
    expectConsistentReport(v.out);
    expectConsistentReport(r.out);
    if (c.exact) {
        EXPECT_EQ(v.status, damaged == data ? 0 : 1) << v.out << v.err;
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(file("f"), data);
        return;
    }
    EXPECT_EQ(v.status, 1) << v.out << v.err;
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(file("f"), damaged);  // left as it is
    const Ranges listed = unrestoredRanges(box, "verify f.rux");
    expectListed(damaged, data, listed);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectorRecovery, ::testing::ValuesIn(kRecoveryCases),
                         [](const auto& p) { return std::string(p.param.label); });

// A container's case: damage to the container.
struct ContainerCase {
    const char* label;
    uint64_t size;
    const char* code;
    int n, k;
    Damager damage;
    bool exact;
};

const ContainerCase kContainerCases[] = {
    // Half the overhead's worth of sectors anywhere in the container: data, parity, records.
    {"ScatteredSectorsHalfTheOverhead", kFourMiB, "", 255, 223,
     [](Bytes& b, const Layout& l) { sectors(b, sectorsFor(l, 0.5), 11); }, true},
    {"BothEnds", kThreeRegions, kSmallCode, 20, 16, [](Bytes& b, const Layout&) { ends(b, k64, 12); }, true},
    {"BothEndsDefaultCode", kFourMiB, "", 255, 223, [](Bytes& b, const Layout&) { ends(b, k64, 13); }, true},
    // Region 1's first header copy and record, its first two parity slices and a data slice.
    {"ParityAndRecords", kThreeRegions, kSmallCode, 20, 16,
     [](Bytes& b, const Layout& l) {
         const Region& r = l.regions[1];
         burst(b, r.begin + r.length, kHeaderCopy + l.regionRecord() + 2 * r.slice, 14);
         burst(b, r.begin + 3 * r.slice, r.slice, 15);
     },
     true},
    {"ScatteredSectorsTwiceTheOverhead", kFourMiB, "", 255, 223,
     [](Bytes& b, const Layout& l) { sectors(b, sectorsFor(l, 2), 16); }, false},
};

class SectorContainer : public CliTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(SectorContainer, DecodesExactlyOrListsEveryByteNotRestored) {
    const ContainerCase& c = GetParam();
    const Bytes data = randomBytes(z(c.size), static_cast<uint32_t>(c.size) + 4);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run(std::string("encode ") + c.code + " f c").status, 0);
    const Layout l = layoutOf(c.size, c.n, c.k, true);
    Bytes container = file("c");
    ASSERT_EQ(container.size(), l.size);
    c.damage(container, l);
    writeFile(box.path("c"), container);
    const RunResult d = run("decode c out", "out", &data);
    expectConsistentReport(d.out);
    if (c.exact) {
        ASSERT_EQ(d.status, 0) << d.out << d.err;
        EXPECT_EQ(file("out"), data);
        return;
    }
    EXPECT_EQ(d.status, 1) << d.out << d.err;
    const Bytes out = file("out");
    ASSERT_EQ(out.size(), data.size());
    const Ranges listed = unrestoredRanges(box, "verify c");
    expectListed(out, data, listed);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectorContainer, ::testing::ValuesIn(kContainerCases),
                         [](const auto& p) { return std::string(p.param.label); });

}  // namespace
