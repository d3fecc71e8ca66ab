// The layout arithmetic against the format's own definitions, summed piece by piece.
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "documented_rotation.h"
#include "format/format.h"

using namespace ruxrs;

namespace {

// A region record's stored bytes, from the format's text: the payload in interleaved
// RS(255,223) codewords; version 3 adds the sector table and stores the result in chunks of
// 124 bytes and a check.
uint64_t recordBytesOf(int version, int n, uint32_t fullSlice, uint64_t payload) {
    if (version >= 3) payload += uint64_t{4} * static_cast<uint64_t>(n) * ((fullSlice + 511) / 512 + 1);
    const uint64_t sealed = 255 * ((payload + 222) / 223);
    return version >= 3 ? 128 * ((sealed + 123) / 124) : sealed;
}

TEST(Format, RegionsCoverTheDataAndTheLayoutIsBackToBack) {
    struct Case { int n, k; uint64_t length; bool container; uint32_t setPayload; };
    // (A set record of 30000 bytes is more than a quarter of the region records of the
    // 1000-byte case: only the middle region's block holds it.)
    for (const RecordSpread spread : {RecordSpread::RegionEnds, RecordSpread::AlsoMiddle})
    for (const uint8_t version : {uint8_t{2}, uint8_t{3}})
    for (const Case& c : {Case{255, 223, 0, true, 0}, Case{255, 223, 1, true, 0},
                          Case{255, 223, 64ull << 20, true, 0}, Case{255, 223, 1000, false, 300}, Case{20, 16, 5ull << 20, false, 30000},
                          Case{10, 9, 123457, false, 40}, Case{20, 16, 5ull << 20, false, 40},
                          Case{255, 223, 5ull << 30, true, 0}}) {
        const uint32_t s = chooseSlice(c.length, c.k);
        ASSERT_GE(s, 1u);
        ASSERT_LE(s, kMaxSlice);
        const Layout l(c.n, c.k, s, c.length, c.container, c.setPayload, version, {}, spread);
        // Version 3 recovery files with data: a middle block in every region, when asked for.
        const bool middle = spread == RecordSpread::AlsoMiddle && version >= 3 && !c.container && c.length > 0;
        EXPECT_EQ(l.middleCopies(), middle);
        EXPECT_EQ(l.recordCopies(), middle ? 3 : 2);
        const uint64_t setBytes = c.container ? 0 : recordBytesOf(version, 0, 0, c.setPayload);
        const uint64_t recordBytes = recordBytesOf(version, c.n, s, 48 + 20 * static_cast<uint64_t>(c.n));
        const uint64_t headerCopy = version >= 3 ? kHeaderBytes : 0;
        ASSERT_EQ(l.setRecordBytes(), setBytes);
        ASSERT_EQ(l.regionRecordBytes(), recordBytes);
        uint64_t data = 0, offset = kHeaderBytes + setBytes;
        // Version 3 recovery files: a copy of the set record before region G / 2, or in its
        // middle block; in every region's when it takes at most a quarter of a record's bytes.
        const bool everyBlock = middle && 4 * setBytes <= recordBytes;
        EXPECT_EQ(l.setCopies(), version < 3 ? 2 : everyBlock ? 2 + static_cast<int>(l.regionCount()) : 3);
        const auto middleSet = [&](uint64_t g) {
            if (everyBlock) {
                EXPECT_EQ(l.setRecordStart(static_cast<int>(g) + 1), offset);
                offset += setBytes;
                return;
            }
            if (c.container || version < 3 || g != l.regionCount() / 2) return;
            EXPECT_EQ(l.setRecordStart(1), offset);
            offset += setBytes;
        };
        for (uint64_t g = 0; g < l.regionCount(); ++g) {
            if (!middle) middleSet(g);
            const Region r = l.region(g);
            EXPECT_EQ(r.dataOffset, data);
            EXPECT_GE(r.dataBytes, 1u);
            EXPECT_LE(static_cast<uint64_t>(r.dataBytes), static_cast<uint64_t>(c.k) * r.slice);
            // The last region's slices are as small as its data allows.
            if (r.last) {
                EXPECT_GT(static_cast<uint64_t>(r.dataBytes),
                          static_cast<uint64_t>(c.k) * (r.slice - 1));
            }
            EXPECT_EQ(r.last, g + 1 == l.regionCount());
            uint64_t stored = 0;
            for (int i = 0; i < c.k; ++i) stored += r.storedBytes(i);
            EXPECT_EQ(stored, r.dataBytes);
            EXPECT_EQ(l.regionStart(g), offset);
            const std::vector<uint32_t> phase = l.sectorPhases(r);
            if (c.container) {
                EXPECT_EQ(l.dataStart(g), offset);
                for (int i = 0; i < c.k; ++i)
                    EXPECT_EQ(phase[static_cast<size_t>(i)], (offset + static_cast<uint64_t>(i) * r.slice) % 512);
                offset += r.dataBytes;
            } else {
                for (int i = 0; i < c.k; ++i)
                    EXPECT_EQ(phase[static_cast<size_t>(i)], (data + static_cast<uint64_t>(i) * r.slice) % 512);
            }
            EXPECT_EQ(l.headerCopyStart(g, 0), offset);
            offset += headerCopy;
            EXPECT_EQ(l.recordStart(g, 0), offset);
            offset += recordBytes;
            for (int j = 0; j < c.n - c.k; ++j) {
                if (middle && j == (c.n - c.k) / 2) {
                    EXPECT_EQ(l.headerCopyStart(g, 2), offset);
                    offset += headerCopy;
                    EXPECT_EQ(l.recordStart(g, 2), offset);
                    offset += recordBytes;
                    middleSet(g);
                }
                EXPECT_EQ(l.paritySliceStart(g, j), offset);
                EXPECT_EQ(phase[static_cast<size_t>(c.k + j)], offset % 512);
                offset += r.slice;
            }
            EXPECT_EQ(l.headerCopyStart(g, 1), offset);
            offset += headerCopy;
            EXPECT_EQ(l.recordStart(g, 1), offset);
            offset += recordBytes;
            EXPECT_EQ(l.regionBytes(g), offset - l.regionStart(g));
            data += r.dataBytes;
        }
        if (l.regionCount() == 0) middleSet(0);
        EXPECT_EQ(data, c.length);
        if (!c.container) {
            EXPECT_EQ(l.setRecordStart(l.setCopies() - 1), offset);
            offset += setBytes;
        }
        EXPECT_EQ(l.trailerStart(), offset);
        EXPECT_EQ(l.totalBytes(), offset + kHeaderBytes);
    }
}

TEST(Format, DefaultsGiveTheDocumentedSlicesAndOverhead) {
    EXPECT_EQ(kForPercent(14), 223);
    for (int p = 1; p <= 100; ++p) {
        const int k = kForPercent(p);
        EXPECT_GE(100 * (255 - k), p * k) << p;          // at least p % of parity
        EXPECT_LT(100 * (255 - (k + 1)), p * (k + 1)) << p;  // and the largest such k
    }
    // 64 MiB: five regions of slices of about 59 KiB.
    const uint32_t s = chooseSlice(64ull << 20, 223);
    EXPECT_EQ(Layout(255, 223, s, 64ull << 20, true, 0).regionCount(), 5u);
    EXPECT_GT(s, 58u << 10);
}

// The rotation of every slice size is the one the format's text states: a rule changed in
// the tool alone would still round-trip, and no longer read what earlier versions wrote.
TEST(Format, RotationIsTheDocumentedOneForEverySliceSize) {
    uint32_t wrong = 0, firstWrong = 0;
    for (uint32_t s = 1; s <= kMaxSlice; ++s) {
        const uint32_t step = rotationStep(s);
        bool same = step == doc::rotation(s);
        for (int i : {1, 2, 3, 100, 254}) same = same && rotationOf(s, step, i) == doc::rotationOfSlice(s, i);
        if (!same && wrong++ == 0) firstWrong = s;
    }
    EXPECT_EQ(wrong, 0u) << "first at s = " << firstWrong;
}

// Periodic damage must not pile into one codeword: for every period that is a power of two,
// and a few others, count how often one period's damage hits each codeword of a region.
TEST(Format, RotationSpreadsPeriodicDamageOverTheCodewords) {
    for (uint32_t s : {4096u, 60188u, 65536u, 1000u, 4099u}) {
        const uint32_t r = rotationStep(s);
        std::vector<uint32_t> rho(255);
        for (size_t i = 0; i < 255; ++i) rho[i] = rotationOf(s, r, static_cast<int>(i));
        for (uint64_t p : {2ull, 8ull, 64ull, 512ull, 1000ull, 4096ull, 65536ull, 1ull << 20}) {
            std::vector<int> hits(s, 0);
            // Damage at every byte whose region offset is a multiple of p.
            for (size_t i = 0; i < 255; ++i)
                for (uint64_t q = (p - (static_cast<uint64_t>(i) * s) % p) % p; q < s; q += p) {
                    const uint32_t c = static_cast<uint32_t>((q + s - rho[i]) % s);
                    ++hits[c];
                }
            const int worst = *std::max_element(hits.begin(), hits.end());
            // About n/p per codeword, as scattered damage of the same density would give.
            EXPECT_LE(worst, static_cast<int>(2 * ((255 + p - 1) / p) + 1)) << "s " << s << " p " << p;
        }
    }
}

}  // namespace

// A split recovery file: volume v holds parity slices j = v, v + V, ... of every region, back
// to back where a file that is not split holds all n - k; the merged view lays them out as
// that file does, each at the sector phase of its volume.
TEST(Format, VolumesHoldTheirShareOfTheParity) {
    using ruxrs::Layout;
    using ruxrs::VolumeShare;
    const int n = 24, k = 16, V = 3;
    const uint64_t length = 3000000;
    const Layout whole(n, k, 4000, length, false, 40);
    const Layout merged(n, k, 4000, length, false, 40, ruxrs::kFormatVersion, VolumeShare{V, ruxrs::kAllVolumes});
    EXPECT_EQ(merged.totalBytes(), whole.totalBytes());
    uint64_t parityBytes = 0;
    for (int v = 0; v < V; ++v) {
        const Layout vol = merged.volume(v);
        EXPECT_EQ(vol.parityHeld(), v < 2 ? 3 : 2);  // 8 parity slices: 0 3 6 | 1 4 7 | 2 5
        for (uint64_t g = 0; g < vol.regionCount(); ++g) {
            const uint64_t s = vol.region(g).slice;
            int slot = 0;
            for (int j = v; j < n - k; j += V, ++slot)
                EXPECT_EQ(vol.paritySliceStart(g, j), vol.recordStart(g, 0) + vol.regionRecordBytes() + static_cast<uint64_t>(slot) * s);
            EXPECT_EQ(vol.recordStart(g, 1), vol.paritySliceStart(g, v) + static_cast<uint64_t>(slot) * s + ruxrs::kHeaderBytes);
            const std::vector<uint32_t> phase = merged.sectorPhases(vol.region(g));
            for (int j = v; j < n - k; j += V)
                EXPECT_EQ(phase[static_cast<size_t>(k + j)], vol.paritySliceStart(g, j) % 512);
            parityBytes += static_cast<uint64_t>(vol.parityHeld()) * s;
        }
    }
    uint64_t wholeParity = 0;
    for (uint64_t g = 0; g < whole.regionCount(); ++g) wholeParity += uint64_t{n - k} * whole.region(g).slice;
    EXPECT_EQ(parityBytes, wholeParity);
    // Not split: exactly the layout of before.
    const Layout one(n, k, 4000, length, false, 40, ruxrs::kFormatVersion, VolumeShare{1, 0});
    EXPECT_EQ(one.totalBytes(), whole.totalBytes());
    EXPECT_EQ(one.paritySliceStart(1, 5), whole.paritySliceStart(1, 5));
}

// Volumes with middle blocks: each volume's block lies among the parity slices it holds,
// before its slot parityHeld() / 2, and the merged view is laid out as the file that is not
// split, its middle blocks included.
TEST(Format, VolumesKeepTheirMiddleBlockBetweenTheirSlices) {
    using ruxrs::Layout;
    using ruxrs::RecordSpread;
    using ruxrs::VolumeShare;
    const int n = 24, k = 16;
    const uint64_t length = 3000000;
    const Layout whole(n, k, 4000, length, false, 40, ruxrs::kFormatVersion, {}, RecordSpread::AlsoMiddle);
    for (const int V : {2, 3, 8}) {
        const Layout merged(n, k, 4000, length, false, 40, ruxrs::kFormatVersion, VolumeShare{V, ruxrs::kAllVolumes},
                            RecordSpread::AlsoMiddle);
        ASSERT_TRUE(merged.middleCopies());
        EXPECT_EQ(merged.totalBytes(), whole.totalBytes()) << V;
        EXPECT_EQ(merged.setCopies(), whole.setCopies()) << V;
        for (int v = 0; v < V; ++v) {
            const Layout vol = merged.volume(v);
            const int held = vol.parityHeld(), half = held / 2;
            uint64_t end = ruxrs::kHeaderBytes + vol.setRecordBytes();
            for (uint64_t g = 0; g < vol.regionCount(); ++g) {
                const uint64_t s = vol.region(g).slice;
                EXPECT_EQ(vol.headerCopyStart(g, 0), end) << V << ' ' << v << ' ' << g;
                const uint64_t first = vol.recordStart(g, 0) + vol.regionRecordBytes();
                int slot = 0;
                for (int j = v; j < n - k; j += V, ++slot) {
                    const uint64_t block = slot >= half ? vol.middleBlockBytes(g) : 0;
                    EXPECT_EQ(vol.paritySliceStart(g, j), first + static_cast<uint64_t>(slot) * s + block) << V << ' ' << j;
                }
                EXPECT_EQ(vol.headerCopyStart(g, 2), first + static_cast<uint64_t>(half) * s);
                EXPECT_EQ(vol.recordStart(g, 2), vol.headerCopyStart(g, 2) + ruxrs::kHeaderBytes);
                EXPECT_EQ(vol.headerCopyStart(g, 1), first + static_cast<uint64_t>(held) * s + vol.middleBlockBytes(g));
                end = vol.recordStart(g, 1) + vol.regionRecordBytes();
            }
            EXPECT_EQ(vol.trailerStart(), end + vol.setRecordBytes());
        }
    }
}

TEST(Format, VolumeNames) {
    EXPECT_EQ(ruxrs::volumeName("dir/SET.rux", 0, 4), "dir/SET.vol1-of-4.rux");
    EXPECT_EQ(ruxrs::volumeName("SET", 11, 12), "SET.vol12-of-12");
    EXPECT_EQ(ruxrs::volumeBase("dir/SET.vol1-of-4.rux", 0, 4), "dir/SET.rux");
    EXPECT_EQ(ruxrs::volumeBase("SET.vol12-of-12", 11, 12), "SET");
    EXPECT_EQ(ruxrs::volumeBase("SET.vol2-of-4.rux", 0, 4), "");  // renamed, or another volume's name
    EXPECT_EQ(ruxrs::volumeBase("renamed.rux", 1, 4), "");
}
