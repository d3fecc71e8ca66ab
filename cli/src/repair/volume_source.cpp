/*
 * Serves the volumes of a split recovery file at the offsets of the merged layout, and describes
 * an unreadable volume through its siblings. readAt cuts a request into pieces: pieceAt turns a
 * merged offset into a volume and an offset there, the bytes are read or zero-filled, and
 * mendRecords then checks the record chunks among them and replaces bad ones in place. The free
 * functions rest on file names: volumeNamed takes a path apart, and the siblings' names are
 * rebuilt from the result. The sources are borrowed pointers and must outlive the VolumeSource.
 */
#include "repair/volume_source.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "format/slice_hash.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace ruxrs {

namespace {

// Which volume of how many path names, and the recovery file's name it was named after:
// false unless path ends exactly as volumeName writes a volume's name.
bool volumeNamed(const std::string& path, std::string& base, int& index, int& count) {
    // The tag must lie in the last path component, so a directory named like a volume does not
    // count. SET.vol3-of-4.rux gives v 3 and c 4, returned as index 2 and count 4, since volumes
    // are numbered from 0 in code.
    const size_t slash = path.find_last_of("/\\");
    const size_t tag = path.rfind(".vol");
    if (tag == std::string::npos || (slash != std::string::npos && tag < slash)) return false;
    const char* end = path.data() + path.size();
    int v = 0, c = 0;
    const auto one = std::from_chars(path.data() + tag + 4, end, v);
    if (one.ec != std::errc() || end - one.ptr < 4 || std::string_view(one.ptr, 4) != "-of-") return false;
    const auto two = std::from_chars(one.ptr + 4, end, c);
    if (two.ec != std::errc() || c < 2 || c > 255 || v < 1 || v > c) return false;
    base = volumeBase(path, v - 1, c);
    if (base.empty() || volumeName(base, v - 1, c) != path) return false;
    index = v - 1;
    count = c;
    return true;
}

// The header of volume index of count at path, when it describes that volume of a split
// recovery file.
std::optional<HeaderRecord> volumeHeader(const std::string& path, int index, int count) {
    if (!fileExists(path)) return std::nullopt;
    try {
        Input in(path);
        if (!in.isRegularFile()) return std::nullopt;
        const std::unique_ptr<ByteSource> src = openSource(in);
        const HeaderRecord h = describe(*src, in.name()).header;
        if (!h.recoveryFile || !h.lengthKnown || h.volumes != count || h.volume != index) return std::nullopt;
        return h;
    } catch (const ToolError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<Description> describeByOtherVolumes(const std::string& path) {
    std::string base;
    int index = 0, count = 0;
    if (!volumeNamed(path, base, index, count)) return std::nullopt;
    std::vector<HeaderRecord> headers;
    std::vector<std::string> names;
    for (int v = 0; v < count; ++v) {
        if (v == index) continue;
        const std::string other = volumeName(base, v, count);
        std::optional<HeaderRecord> h = volumeHeader(other, v, count);
        if (!h) continue;
        // With the same index in all of them, headers that differ in their volume number alone can
        // compare equal in the count below.
        h->volume = index;
        headers.push_back(*h);
        names.push_back(other);
    }
    // A volume of another set beside them is outvoted by the set's own.
    size_t best = headers.size(), votes = 0;
    for (size_t i = 0; i < headers.size(); ++i) {
        const auto same = static_cast<size_t>(std::count(headers.begin(), headers.end(), headers[i]));
        // Only a strictly larger count replaces the best, so a tie stays with the lowest volume.
        // Headers A, B, B give A one vote, then B two, and best ends at 1.
        if (same <= votes) continue;
        best = i;
        votes = same;
    }
    if (best == headers.size()) return std::nullopt;
    Description d;
    d.header = headers[best];
    d.recordsDamaged = 2;
    d.notes.push_back(std::string("the header and the trailer of ")
                          .append(displayName(path))
                          .append(" were lost; the set is described by the header of ")
                          .append(displayName(names[best])));
    return d;
}

std::string otherVolumeBeside(const std::string& path) {
    std::string base;
    int index = 0, count = 0;
    if (!volumeNamed(path, base, index, count)) return {};
    for (int v = 0; v < count; ++v) {
        const std::string other = volumeName(base, v, count);
        if (v != index && fileExists(other)) return other;
    }
    return {};
}

Description describeVolume(ByteSource& src, const std::string& path, const std::string& name) {
    try {
        return describe(src, name);
    } catch (const ToolError&) {
        std::optional<Description> d = describeByOtherVolumes(path);
        if (!d) throw;
        return *d;
    }
}

// recordsFrom_ takes its size from the member volumes_, which the move has already filled because
// it is declared earlier in the class. Keep that order of members.
VolumeSource::VolumeSource(const Layout& merged, std::vector<ByteSource*> volumes, int primary)
    : merged_(merged), volumes_(std::move(volumes)), recordsFrom_(volumes_.size(), 1), primary_(primary) {
    for (int v = 0; v < merged.share().count; ++v) layouts_.push_back(merged.volume(v));
}

// Binary search; needs at least one region. mid is rounded up so that lo = mid makes progress when
// hi is lo + 1. With starts 100, 200, 300 and x 250, mid 1 sets lo to 1, mid 2 sets hi to 1, and
// the result is 1.
uint64_t VolumeSource::regionAt(uint64_t x) const {
    uint64_t lo = 0, hi = merged_.regionCount() - 1;
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo + 1) / 2;
        if (merged_.regionStart(mid) <= x) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// Tests the parts of a region in file order. The count ends at the next border between parts or
// slices, because the volume, or the distance between merged and volume offset, may change there.
// x must be below totalBytes(), or the counts wrap.
VolumeSource::Piece VolumeSource::pieceAt(uint64_t x, int from) const {
    const Layout& p = layouts_[static_cast<size_t>(from)];
    const uint64_t regions = merged_.regionCount();
    if (regions == 0 || x < merged_.regionStart(0))
        return {from, x, (regions == 0 ? merged_.totalBytes() : merged_.regionStart(0)) - x, false};
    const uint64_t g = regionAt(x);
    const uint64_t s = merged_.region(g).slice;
    // The parity slices, in two runs either side of the middle block (of 0 bytes without one).
    const uint64_t parity = merged_.paritySliceStart(g, 0);
    const uint64_t before = static_cast<uint64_t>(merged_.middleSlot()) * s;
    const uint64_t block = parity + before, blockEnd = block + merged_.middleBlockBytes(g);
    const uint64_t tail = merged_.headerCopyStart(g, 1);
    if (x < parity) return {from, p.regionStart(g) + (x - merged_.regionStart(g)), parity - x, false};
    if (x < block || (x >= blockEnd && x < tail)) {
        // A byte distance that leaves the middle block out. With slices of 100 bytes, parity at
        // 1000 and two slots before a block of 50 bytes, x 1275 is 25 past blockEnd, so slot is
        // 225: j 2, within 25, 75 bytes left.
        const uint64_t slot = x < block ? x - parity : x - blockEnd + before;
        const int j = static_cast<int>(slot / s);
        const uint64_t within = slot % s;
        // Slots go round the volumes in turn: of 4 volumes, volume 2 holds slot 6.
        const int v = j % merged_.share().count;
        return {v, layouts_[static_cast<size_t>(v)].paritySliceStart(g, j) + within, s - within, true};
    }
    if (x < blockEnd) return {from, p.headerCopyStart(g, 2) + (x - block), blockEnd - x, false};
    // The second header copy and record, then what lies before the next region or the end.
    const uint64_t next = g + 1 < regions ? merged_.regionStart(g + 1) : merged_.totalBytes();
    return {from, p.headerCopyStart(g, 1) + (x - tail), next - x, false};
}

void VolumeSource::mendRecord(uint8_t* dst, uint64_t x, size_t count, uint64_t record, uint64_t bytes) {
    const uint64_t from = std::max(x, record), to = std::min(x + count, record + bytes);
    uint8_t chunk[kChunkBytes];
    // Starts at the border of the chunk that holds from, since a check covers a whole chunk even
    // where dst wants part of it. With 128-byte chunks, a record at 1000 and from 1300, c starts
    // at 1256.
    for (uint64_t c = record + (from - record) / kChunkBytes * kChunkBytes; c < to; c += kChunkBytes) {
        for (size_t u = 0; u < volumes_.size(); ++u) {
            // The primary is tried first. If its chunk passes, dst already holds it and nothing is
            // copied; if no volume passes, dst keeps what the primary gave.
            const int v = static_cast<int>((static_cast<size_t>(primary_) + u) % volumes_.size());
            ByteSource* src = volumes_[static_cast<size_t>(v)];
            if (src == nullptr || recordsFrom_[static_cast<size_t>(v)] == 0) continue;
            const size_t got = src->readAt(chunk, kChunkBytes, pieceAt(c, v).at);
            // The buffer is reused from volume to volume, so the rest after a short read is
            // cleared; otherwise bytes left by the previous volume would enter the check.
            std::memset(chunk + got, 0, kChunkBytes - got);
            const uint32_t stored = static_cast<uint32_t>(chunk[kChunkData]) | uint32_t{chunk[kChunkData + 1]} << 8 |
                                    uint32_t{chunk[kChunkData + 2]} << 16 | uint32_t{chunk[kChunkData + 3]} << 24;
            if (sectorCheck(chunk, kChunkData) != stored) continue;
            if (v != primary_) {
                mended_.store(true);
                const uint64_t a = std::max(c, from), b = std::min(c + kChunkBytes, to);
                std::memcpy(dst + (a - x), chunk + (a - c), static_cast<size_t>(b - a));
            }
            break;
        }
    }
}

void VolumeSource::mendRecords(uint8_t* dst, uint64_t x, size_t count) {
    for (int c = 0; c < merged_.setCopies(); ++c)
        mendRecord(dst, x, count, merged_.setRecordStart(c), merged_.setRecordBytes());
    const uint64_t regions = merged_.regionCount();
    if (regions == 0 || x + count <= merged_.regionStart(0)) return;
    const uint64_t first = x < merged_.regionStart(0) ? 0 : regionAt(x), last = regionAt(x + count - 1);
    for (uint64_t g = first; g <= last; ++g)
        for (int c = 0; c < merged_.recordCopies(); ++c)
            mendRecord(dst, x, count, merged_.recordStart(g, c), merged_.regionRecordBytes());
}

size_t VolumeSource::readAt(uint8_t* dst, size_t count, uint64_t offset) {
    const uint64_t end = std::min<uint64_t>(offset + count, merged_.totalBytes());
    size_t done = 0;
    for (uint64_t x = offset; x < end;) {
        const Piece piece = pieceAt(x, primary_);
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.count, end - x));
        ByteSource* src = volumes_[static_cast<size_t>(piece.volume)];
        const size_t got = src == nullptr ? 0 : src->readAt(dst + done, want, piece.at);
        // Zeros count as read, so a missing or short volume does not shorten the result.
        std::memset(dst + done + got, 0, want - got);
        if (!piece.parity) mendRecords(dst + done, x, want);
        done += want;
        x += want;
    }
    return done;
}

}  // namespace ruxrs
