#include "repair/volume_source.h"

#include <algorithm>
#include <cstring>

#include "format/slice_hash.h"

namespace ruxrs {

VolumeSource::VolumeSource(const Layout& merged, std::vector<ByteSource*> volumes, int primary)
    : merged_(merged), volumes_(std::move(volumes)), primary_(primary) {
    for (int v = 0; v < merged.share().count; ++v) layouts_.push_back(merged.volume(v));
}

uint64_t VolumeSource::regionAt(uint64_t x) const {
    uint64_t lo = 0, hi = merged_.regionCount() - 1;
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo + 1) / 2;
        if (merged_.regionStart(mid) <= x) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

VolumeSource::Piece VolumeSource::pieceAt(uint64_t x, int from) const {
    const Layout& p = layouts_[static_cast<size_t>(from)];
    const uint64_t regions = merged_.regionCount();
    if (regions == 0 || x < merged_.regionStart(0))
        return {from, x, (regions == 0 ? merged_.totalBytes() : merged_.regionStart(0)) - x, false};
    const uint64_t g = regionAt(x);
    const uint64_t s = merged_.region(g).slice;
    const uint64_t parity = merged_.paritySliceStart(g, 0);
    const uint64_t parityEnd = parity + static_cast<uint64_t>(merged_.n() - merged_.k()) * s;
    if (x < parity) return {from, p.regionStart(g) + (x - merged_.regionStart(g)), parity - x, false};
    if (x < parityEnd) {
        const int j = static_cast<int>((x - parity) / s);
        const uint64_t within = (x - parity) % s;
        const int v = j % merged_.share().count;
        return {v, layouts_[static_cast<size_t>(v)].paritySliceStart(g, j) + within, s - within, true};
    }
    // The second header copy and record, then what lies before the next region or the end.
    const uint64_t next = g + 1 < regions ? merged_.regionStart(g + 1) : merged_.totalBytes();
    const uint64_t heldEnd = p.paritySliceStart(g, from) + static_cast<uint64_t>(p.parityHeld()) * s;
    return {from, heldEnd + (x - parityEnd), next - x, false};
}

void VolumeSource::mendRecord(uint8_t* dst, uint64_t x, size_t count, uint64_t record, uint64_t bytes) {
    const uint64_t from = std::max(x, record), to = std::min(x + count, record + bytes);
    uint8_t chunk[kChunkBytes];
    for (uint64_t c = record + (from - record) / kChunkBytes * kChunkBytes; c < to; c += kChunkBytes) {
        for (size_t u = 0; u < volumes_.size(); ++u) {
            const int v = static_cast<int>((static_cast<size_t>(primary_) + u) % volumes_.size());
            ByteSource* src = volumes_[static_cast<size_t>(v)];
            if (src == nullptr) continue;
            const size_t got = src->readAt(chunk, kChunkBytes, pieceAt(c, v).at);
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
        for (int c = 0; c < 2; ++c) mendRecord(dst, x, count, merged_.recordStart(g, c), merged_.regionRecordBytes());
}

size_t VolumeSource::readAt(uint8_t* dst, size_t count, uint64_t offset) {
    const uint64_t end = std::min<uint64_t>(offset + count, merged_.totalBytes());
    size_t done = 0;
    for (uint64_t x = offset; x < end;) {
        const Piece piece = pieceAt(x, primary_);
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.count, end - x));
        ByteSource* src = volumes_[static_cast<size_t>(piece.volume)];
        const size_t got = src == nullptr ? 0 : src->readAt(dst + done, want, piece.at);
        std::memset(dst + done + got, 0, want - got);
        if (!piece.parity) mendRecords(dst + done, x, want);
        done += want;
        x += want;
    }
    return done;
}

}  // namespace ruxrs
