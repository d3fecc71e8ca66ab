// What the end-to-end tests share: the layout of cli/FORMAT.md computed here apart from the
// tool's code, the damage they make, the reading of a report's ranges, and a fixture that
// runs the tool and checks what must hold after every command.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_harness.h"
#include "ruxdi.h"

namespace clitest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline size_t z(uint64_t v) { return static_cast<size_t>(v); }
inline constexpr uint64_t kMiB = 1 << 20;
// A 2.5 MiB file with RS(20,16) has three regions of 16 slices of 54614 bytes.
inline constexpr uint64_t kThreeRegions = 5 * kMiB / 2;
inline constexpr const char* kSmallCode = "-n 20 -k 16";

// ---------------------------------------------------------------------------------------
// The layout of FORMAT.md
// ---------------------------------------------------------------------------------------

inline constexpr uint64_t kHeaderBytes = 255;

inline uint64_t ceilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// Bytes of a record of payload P: D interleaved RS(255,223) codewords, stored (version 3) in
// chunks of 124 of their bytes and a 4-byte check.
inline uint64_t recordBytes(uint64_t payload) { return 128 * ceilDiv(255 * ceilDiv(payload, 223), 124); }

struct Region {
    uint64_t data = 0;    // offset of its first byte in the data
    uint64_t length = 0;  // L_region
    uint64_t slice = 0;   // s
    uint64_t begin = 0;   // offset of its first data byte in the damaged file (the protected
                          // file, or the container)
    uint64_t end = 0;     // past its last byte there (container: after its second record)
};

// Every region record is preceded by a copy of the header.
inline constexpr uint64_t kHeaderCopy = kHeaderBytes;

struct Layout {
    int n = 255, k = 223;
    uint64_t length = 0, fullSlice = 0;
    std::vector<Region> regions;
    uint64_t size = 0;  // of the damaged file: the data, or the whole container

    uint64_t parity() const { return static_cast<uint64_t>(n - k); }
    // The burst a region repairs by its hashes: (n - k - 1) full slices.
    uint64_t reach() const { return (parity() - 1) * fullSlice; }
    // A region record: the slices' entries and a check of every sector of every slice.
    uint64_t regionRecord() const {
        const uint64_t nn = static_cast<uint64_t>(n);
        return recordBytes(48 + 20 * nn + 4 * nn * (ceilDiv(fullSlice, 512) + 1));
    }
    // A region's records and parity as stored: header copy, record, parity, header copy, record.
    uint64_t protection(uint64_t slice) const { return 2 * (kHeaderCopy + regionRecord()) + parity() * slice; }
};

// The layout the tool chooses for length bytes, or with fullSlice given, the one -s gives.
inline Layout layoutOf(uint64_t length, int n, int k, bool container, uint64_t fullSlice = 0) {
    Layout l;
    l.n = n;
    l.k = k;
    l.length = length;
    const uint64_t kk = static_cast<uint64_t>(k);
    const uint64_t groups = std::max<uint64_t>(1, ceilDiv(length, kk * 65536));
    l.fullSlice = fullSlice != 0 ? fullSlice : std::max<uint64_t>(1, ceilDiv(length, groups * kk));
    const uint64_t full = kk * l.fullSlice;
    const uint64_t count = length == 0 ? 0 : ceilDiv(length, full);
    uint64_t at = container ? kHeaderBytes : 0;
    for (uint64_t g = 0; g < count; ++g) {
        Region r;
        r.data = g * full;
        r.length = g + 1 < count ? full : length - g * full;
        r.slice = g + 1 < count ? l.fullSlice : ceilDiv(r.length, kk);
        r.begin = at;
        at += r.length;
        if (container) at += l.protection(r.slice);
        r.end = at;
        l.regions.push_back(r);
    }
    l.size = container ? at + kHeaderBytes : length;
    return l;
}

// Region g of a recovery file whose set record takes set bytes: its bytes there (header copy,
// record, the first half of its parity slices, the middle block, the other half, header copy,
// record), and where it begins (after the header and the set record's first copy). The
// middle block holds a third copy of the header and the record, and a copy of the set record
// when that takes at most a quarter of a record's bytes (else only region G / 2's does).
inline uint64_t recoveryRegionBytes(const Layout& l, size_t g, uint64_t set) {
    const bool holdsSet = 4 * set <= l.regionRecord() || g == l.regions.size() / 2;
    return l.protection(l.regions[g].slice) + kHeaderCopy + l.regionRecord() + (holdsSet ? set : 0);
}
inline uint64_t recoveryRegionStart(const Layout& l, size_t g, uint64_t set) {
    uint64_t at = kHeaderBytes + set;
    for (size_t i = 0; i < g; ++i) at += recoveryRegionBytes(l, i, set);
    return at;
}

// Size of the recovery file of one file named name: header, set record, the regions, set
// record, trailer.
inline uint64_t recoveryFileSize(const Layout& l, const std::string& name) {
    const uint64_t set = recordBytes(24 + 8 + 2 + name.size());
    uint64_t size = 2 * kHeaderBytes + 2 * set + (l.regions.empty() ? set : 0);
    for (size_t g = 0; g < l.regions.size(); ++g) size += recoveryRegionBytes(l, g, set);
    return size;
}

// ---------------------------------------------------------------------------------------
// Damage
// ---------------------------------------------------------------------------------------

inline uint8_t nonzero(std::mt19937& rng) { return static_cast<uint8_t>(1 + rng() % 255); }

inline void flip(Bytes& b, size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < count; ++i) b[rng() % b.size()] ^= nonzero(rng);
}

// Every byte of [from, from + count) changed.
inline void burst(Bytes& b, uint64_t from, uint64_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    for (uint64_t i = from; i < from + count; ++i) b[z(i)] ^= nonzero(rng);
}

inline void cut(Bytes& b, size_t count) { b.resize(b.size() - count); }
inline void insertAt(Bytes& b, size_t at, uint8_t v) { b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), v); }
inline void eraseAt(Bytes& b, size_t at) { b.erase(b.begin() + static_cast<std::ptrdiff_t>(at)); }

// The data ranges (inclusive) of the slices of region g that [from, from + count) of its data
// touches: what a burst beyond reach leaves unrestored.
inline std::pair<uint64_t, uint64_t> slicesHit(const Region& r, uint64_t from, uint64_t count) {
    const uint64_t first = from / r.slice * r.slice;
    const uint64_t last = std::min(((from + count - 1) / r.slice + 1) * r.slice, r.length) - 1;
    return {r.data + first, r.data + last};
}

// The data ranges (inclusive) that [from, from + count) of region r's data leaves unrestored
// when beyond reach: the 512-byte sectors of the damaged file it touches (sectors are aligned
// on the offsets of the file the bytes lie in), within the slices it touches.
inline std::pair<uint64_t, uint64_t> sectorsHit(const Region& r, uint64_t from, uint64_t count) {
    const std::pair<uint64_t, uint64_t> slices = slicesHit(r, from, count);
    const uint64_t first = (r.begin + from) / 512 * 512, last = ceilDiv(r.begin + from + count, 512) * 512 - 1;
    return {std::max(slices.first, r.data + first - r.begin), std::min(slices.second, r.data + last - r.begin)};
}

// ---------------------------------------------------------------------------------------
// Running the tool
// ---------------------------------------------------------------------------------------

using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;

// The "not restored: [FILE: ]bytes A...B" lines of a report.
inline Ranges listedRanges(const std::string& report) {
    Ranges ranges;
    std::istringstream lines(report);
    for (std::string l; std::getline(lines, l);) {
        if (l.rfind("not restored: ", 0) != 0) continue;
        const size_t at = l.rfind("bytes ");
        const size_t dots = l.find("...", at);
        if (at == std::string::npos || dots == std::string::npos) continue;
        ranges.emplace_back(std::stoull(l.substr(at + 6, dots - at - 6)), std::stoull(l.substr(dots + 3)));
    }
    return ranges;
}

// At most this many ranges are listed; a line "... and N more ranges (B bytes)" sums up the rest.
inline constexpr size_t kRangesShown = 20;

// The numbers in the first line of report that starts with prefix, in order.
inline std::vector<uint64_t> numbersOf(const std::string& report, const std::string& prefix) {
    std::vector<uint64_t> v;
    std::istringstream lines(report);
    for (std::string l; std::getline(lines, l);) {
        if (l.rfind(prefix, 0) != 0) continue;
        for (size_t i = 0; i < l.size();) {
            if (l[i] < '0' || l[i] > '9') {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < l.size() && l[end] >= '0' && l[end] <= '9') ++end;
            v.push_back(std::stoull(l.substr(i, end - i)));
            i = end;
        }
        break;
    }
    return v;
}

// What every report must agree with itself on: the damaged slices are those found moved,
// rebuilt and not restored; the bytes not restored are those of the ranges, listed or
// summed up.
inline void expectConsistentReport(const std::string& report) {
    const std::vector<uint64_t> d = numbersOf(report, "damage: ");
    if (contains(report, " not intact where expected (")) {
        ASSERT_GE(d.size(), 6u) << report;
        EXPECT_GT(d[1], 0u) << report;
        EXPECT_LE(d[0], d[1]) << report;
        EXPECT_EQ(d[0], d[2] + d[3] + d[4]) << report;
    }
    const Ranges listed = listedRanges(report);
    EXPECT_LE(listed.size(), kRangesShown) << report;
    uint64_t bytes = 0;
    for (const auto& r : listed) bytes += r.second - r.first + 1;
    uint64_t count = listed.size();
    const std::vector<uint64_t> more = numbersOf(report, "... and ");
    if (!more.empty()) {
        ASSERT_EQ(listed.size(), kRangesShown) << report;
        count += more[0];
        bytes += more[1];
    }
    const std::vector<uint64_t> result = numbersOf(report, "result: ");
    if (contains(report, "could not be restored exactly")) {
        ASSERT_GE(result.size(), 2u) << report;
        EXPECT_EQ(result[0], bytes) << report;
        EXPECT_EQ(result.back(), count) << report;
    } else {
        EXPECT_EQ(count, 0u) << report;
    }
}

inline bool inRanges(const Ranges& ranges, uint64_t at) {
    for (const auto& r : ranges)
        if (at >= r.first && at <= r.second) return true;
    return false;
}

inline bool exists(const std::string& path) { return fs::exists(fs::path(path)); }

// Every range a command's --json document lists as not restored.
inline Ranges unrestoredRanges(Sandbox& box, const std::string& args) {
    const nlohmann::json doc = nlohmann::json::parse(box.ruxrs(args + " --json").out);
    Ranges ranges;
    for (const auto& x : doc["unrestored"]) ranges.emplace_back(x["first"].get<uint64_t>(), x["last"].get<uint64_t>());
    return ranges;
}

class CliTest : public ::testing::Test {
protected:
    Sandbox box;

    std::vector<uint8_t> file(const std::string& name) const { return readFile(box.path(name)); }

    // Runs the tool and checks what holds after every command: no temporary file is left
    // behind, and a result called exact (status 0 or "exactly the original") is exact:
    // written is the file a decode or repair produced, which must then equal original.
    RunResult run(const std::string& args, const std::string& written = "", const Bytes* original = nullptr,
                  const std::string& before = "") {
        RunResult r = box.ruxrs(args, before);
        const std::string report = r.out + r.err;
        const bool claimsExact = r.status == 0 || contains(report, "exactly the original");
        if (claimsExact && original != nullptr) {
            EXPECT_TRUE(exists(box.path(written)) && file(written) == *original)
                << "'" << args << "' called " << written << " exact, and it is not:\n" << report;
        }
        expectNoTemporaries();
        return r;
    }

    void expectNoTemporaries() const {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(fs::path(box.path("")), ec)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".ruxrs-"), std::string::npos) << "left behind: " << e.path().string();
        }
    }

    // The tool's announced burst reach, "(a burst of N bytes", of a create or encode.
    static uint64_t announcedReach(const std::string& out) {
        const std::string key = "a burst of ";
        const size_t at = out.find(key);
        return at == std::string::npos ? 0 : std::stoull(out.substr(at + key.size()));
    }
};

// ---------------------------------------------------------------------------------------
// The format's codes, made by the library apart from the tool
// ---------------------------------------------------------------------------------------

// The library's systematic encoder of RS(n, k) over GF(2^8) with 0x11D and root 2, as the
// format's codes are made.
class ReferenceEncoder {
public:
    ReferenceEncoder(int n, int k) {
        int32_t size = 0;
        EXPECT_EQ(ruxsGFGetSize_8u(8, &size), ruxStatusOk);
        field_.resize(static_cast<size_t>(size) / 8 + 1);
        const uint8_t poly[9] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
        EXPECT_EQ(ruxsGFInit_8u(8, poly, field()), ruxStatusOk);
        EXPECT_EQ(ruxsRSEncodeGetSize_8u(n, k, &size), ruxStatusOk);
        encoder_.resize(static_cast<size_t>(size) / 8 + 1);
        EXPECT_EQ(ruxsRSEncodeInit_8u(n, k, field(), 2, encoder()), ruxStatusOk);
        EXPECT_EQ(ruxsRSEncodeGetBufferSize_8u(encoder(), &size), ruxStatusOk);
        work_.resize(static_cast<size_t>(size));
    }
    // The n symbols of the codeword of message (k symbols): the message, then the parity.
    void encode(const uint8_t* message, uint8_t* codeword) {
        EXPECT_EQ(ruxsRSEncode_8u(message, codeword, encoder(), work_.data()), ruxStatusOk);
    }

private:
    RuxsGFContext_8u* field() { return reinterpret_cast<RuxsGFContext_8u*>(field_.data()); }
    RuxsRSEncodeContext_8u* encoder() { return reinterpret_cast<RuxsRSEncodeContext_8u*>(encoder_.data()); }
    std::vector<uint64_t> field_, encoder_;
    std::vector<uint8_t> work_;
};

// The header and trailer protection: RS(255,127).
class RecordCode {
public:
    // The codeword of the 127-byte record at at, with its version byte set, written over it.
    void setVersion(Bytes& b, size_t at, uint8_t version) {
        uint8_t record[127];
        std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), 127, record);
        record[8] = version;
        code_.encode(record, b.data() + at);
    }

private:
    ReferenceEncoder code_{255, 127};
};

}  // namespace clitest
