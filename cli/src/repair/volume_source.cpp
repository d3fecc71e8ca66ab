#include "repair/volume_source.h"

#include <algorithm>
#include <cstring>

namespace ruxrs {

VolumeSource::VolumeSource(const Layout& merged, std::vector<ByteSource*> volumes, int primary)
    : merged_(merged), volumes_(std::move(volumes)), primary_(primary) {
    for (int v = 0; v < merged.share().count; ++v) layouts_.push_back(merged.volume(v));
}

VolumeSource::Piece VolumeSource::pieceAt(uint64_t x) const {
    const Layout& p = layouts_[static_cast<size_t>(primary_)];
    const uint64_t regions = merged_.regionCount();
    if (regions == 0 || x < merged_.regionStart(0))
        return {primary_, x, (regions == 0 ? merged_.totalBytes() : merged_.regionStart(0)) - x};
    // The last region starting at or before x.
    uint64_t lo = 0, hi = regions - 1;
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo + 1) / 2;
        if (merged_.regionStart(mid) <= x) lo = mid;
        else hi = mid - 1;
    }
    const uint64_t g = lo;
    const uint64_t s = merged_.region(g).slice;
    const uint64_t parity = merged_.paritySliceStart(g, 0);
    const uint64_t parityEnd = parity + static_cast<uint64_t>(merged_.n() - merged_.k()) * s;
    if (x < parity) return {primary_, p.regionStart(g) + (x - merged_.regionStart(g)), parity - x};
    if (x < parityEnd) {
        const int j = static_cast<int>((x - parity) / s);
        const uint64_t within = (x - parity) % s;
        const int v = j % merged_.share().count;
        return {v, layouts_[static_cast<size_t>(v)].paritySliceStart(g, j) + within, s - within};
    }
    // The second header copy and record, then what lies before the next region or the end.
    const uint64_t next = g + 1 < regions ? merged_.regionStart(g + 1) : merged_.totalBytes();
    const uint64_t heldEnd = p.paritySliceStart(g, primary_) +
                             static_cast<uint64_t>(p.parityHeld()) * s;
    return {primary_, heldEnd + (x - parityEnd), next - x};
}

size_t VolumeSource::readAt(uint8_t* dst, size_t count, uint64_t offset) {
    const uint64_t end = std::min<uint64_t>(offset + count, merged_.totalBytes());
    size_t done = 0;
    for (uint64_t x = offset; x < end;) {
        const Piece piece = pieceAt(x);
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.count, end - x));
        ByteSource* src = volumes_[static_cast<size_t>(piece.volume)];
        const size_t got = src == nullptr ? 0 : src->readAt(dst + done, want, piece.at);
        std::memset(dst + done + got, 0, want - got);
        done += want;
        x += want;
    }
    return done;
}

}  // namespace ruxrs
