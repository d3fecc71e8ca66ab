#include "repair/region_reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "format/slice_hash.h"
#include "repair/resync.h"

namespace ruxrs {

namespace {

// Reads count bytes at a signed offset; what lies outside the source reads as zeros.
void readOrZero(ByteSource& src, uint8_t* dst, size_t count, int64_t offset) {
    size_t skip = 0;
    if (offset < 0) {
        skip = static_cast<size_t>(std::min<uint64_t>(count, static_cast<uint64_t>(-offset)));
        std::memset(dst, 0, skip);
        offset = 0;
    }
    const size_t got = skip < count ? src.readAt(dst + skip, count - skip, static_cast<uint64_t>(offset)) : 0;
    std::memset(dst + skip + got, 0, count - skip - got);
}

int64_t shifted(uint64_t at, int64_t shift) { return static_cast<int64_t>(at) + shift; }

// A window [from, to) of a source cut to the bytes it holds, where its size is known:
// nothing is read, nor memory taken, for bytes that are not there.
void clip(ByteSource& src, int64_t& from, int64_t& to) {
    from = std::max<int64_t>(from, 0);
    if (src.sizeKnown()) to = std::min<int64_t>(to, static_cast<int64_t>(src.size()));
    to = std::max(to, from);
}

// The bytes of a window scanned at a time, read into a buffer of that size (and the overlap).
constexpr size_t kScanPiece = size_t{1} << 19;
// The most pieces of a window scanned at once for moved slices.
constexpr size_t kScanLanes = 4;

// Offsets in p[0 .. size - 7) where a region record's magic starts.
void magicAt(const uint8_t* p, size_t size, int64_t base, std::vector<int64_t>& at) {
    const std::array<uint8_t, 8>& magic = kRegionMagic;
    if (size < magic.size()) return;
    const uint8_t* const start = p;
    const uint8_t* end = p + size - magic.size() + 1;
    while (p < end) {
        p = static_cast<const uint8_t*>(std::memchr(p, magic[0], static_cast<size_t>(end - p)));
        if (p == nullptr) break;
        if (std::memcmp(p, magic.data(), magic.size()) == 0) at.push_back(base + (p - start));
        ++p;
    }
}

// Offsets in [from, to) of src where a region record's magic starts, in order: read a piece
// at a time, each reaching 7 bytes into the next.
std::vector<int64_t> magicIn(ByteSource& src, int64_t from, int64_t to) {
    std::vector<int64_t> at;
    std::vector<uint8_t> piece;
    for (int64_t p = from; p < to; p += static_cast<int64_t>(kScanPiece)) {
        piece.resize(static_cast<size_t>(std::min<int64_t>(to - p, static_cast<int64_t>(kScanPiece + kRegionMagic.size() - 1))));
        readOrZero(src, piece.data(), piece.size(), p);
        magicAt(piece.data(), piece.size(), p, at);
    }
    return at;
}

// Whether slice i lies in a run of three slices found back to back (positions -1: not found)
// whose contents differ from one another: only then does where it was found tell how the
// bytes moved. Slices of equal content (zeros, say) are found wherever such content is.
bool inDistinctRun(const std::vector<int64_t>& pos, const std::vector<SliceId>& ids, size_t i,
                   uint32_t s) {
    const int64_t step = static_cast<int64_t>(s);
    for (size_t a = i >= 2 ? i - 2 : 0; a <= i && a + 2 < pos.size(); ++a) {
        bool run = true;
        for (size_t b = a; b < a + 3 && run; ++b) run = pos[b] >= 0 && (b == a || pos[b] == pos[b - 1] + step);
        if (run && !(ids[a].hash == ids[a + 1].hash) && !(ids[a].hash == ids[a + 2].hash) &&
            !(ids[a + 1].hash == ids[a + 2].hash))
            return true;
    }
    return false;
}

uint32_t storedOf(const Region& reg, int k, size_t i) {
    return i < static_cast<size_t>(k) ? reg.storedBytes(static_cast<int>(i)) : reg.slice;
}

// The bytes of slice i that fail their sector checks, whole sectors merged into ranges; the
// whole slice when the record has no sector table. sectors: gets the number that fail.
std::vector<ByteRange> failingBytes(const RegionResult& r, size_t i, const uint8_t* slice, uint32_t stored,
                                    uint64_t& sectors) {
    const RegionRecord& rec = r.record;
    std::vector<ByteRange> out;
    if (rec.sectors.empty()) {
        if (stored > 0) out.push_back({0, stored});
        return out;
    }
    const uint32_t* checks = rec.sectors.data() + i * rec.sectorsPerSlice;
    const uint32_t phase = r.phase[i];
    const uint32_t count = std::min(rec.sectorsPerSlice, sectorsOf(stored, phase));
    for (uint32_t m = 0; m < count; ++m) {
        const uint32_t at = sectorStart(m, phase), len = sectorLength(m, phase, stored);
        if (sectorCheck(slice + at, len) == checks[m]) continue;
        ++sectors;
        if (!out.empty() && out.back().first + out.back().count == at) out.back().count += len;
        else out.push_back({at, len});
    }
    return out;
}

}  // namespace

RegionReader::RegionReader(const RegionCodec& codec, DecoderKind decoder, WorkerPool& pool, WithoutRecord lost)
    : codec_(codec), decoder_(decoder), pool_(pool), lost_(lost) {}

uint64_t RegionReader::dataExpected(const Placement& place, uint64_t x) const {
    for (const DataSegment& s : place.segments)
        if (x >= s.origStart && x < s.origStart + s.length)
            return static_cast<uint64_t>(std::max<int64_t>(0, shifted(s.curStart + (x - s.origStart), s.shift)));
    if (place.segments.empty()) return x;
    const DataSegment& s = place.segments.back();  // past the end
    return static_cast<uint64_t>(std::max<int64_t>(0, shifted(s.curStart + (x - s.origStart), s.shift)));
}

void RegionReader::readData(Placement& place, uint8_t* dst, uint64_t x, size_t len) {
    size_t done = 0;
    for (const DataSegment& s : place.segments) {
        if (done == len) break;
        const uint64_t at = x + done;
        if (at < s.origStart || at >= s.origStart + s.length) continue;
        const size_t part = static_cast<size_t>(std::min<uint64_t>(len - done, s.origStart + s.length - at));
        readOrZero(*place.data, dst + done, part, shifted(s.curStart + (at - s.origStart), s.shift));
        done += part;
    }
    std::memset(dst + done, 0, len - done);
}

namespace {

// Takes a decoded record as region g's when it is one and fits the layout: only the last
// region may differ from the full geometry, and it is never larger.
bool acceptRecord(const Layout& layout, uint64_t g, Decoded<RegionRecord>&& d, RegionResult& r) {
    if (d.outcome != RecordOutcome::Ok || d.record.index != g) return false;
    const RegionRecord& rec = d.record;
    const Region full = layout.region(g);
    if (rec.dataOffset != full.dataOffset || rec.slice > layout.fullSlice()) return false;
    if (static_cast<uint64_t>(rec.dataBytes) > static_cast<uint64_t>(layout.k()) * rec.slice) return false;
    if (!rec.last && (rec.slice != layout.fullSlice() ||
                      rec.dataBytes != static_cast<uint64_t>(layout.k()) * layout.fullSlice()))
        return false;
    r.recordFound = true;
    r.recordRepaired = d.corrected > 0;
    r.record = std::move(d.record);
    return true;
}

}  // namespace

// Whether region g's middle block (header copy, record copy, and in one region the set
// record's copy) is as written.
bool RegionReader::middleBlockIntact(const Layout& layout, uint64_t g, Placement& place) {
    std::vector<uint8_t> block(static_cast<size_t>(layout.middleBlockBytes(g)));
    readOrZero(*place.store, block.data(), block.size(), shifted(layout.headerCopyStart(g, 2), place.storeShift));
    const auto clean = [](const auto& d) { return d.outcome == RecordOutcome::Ok && d.corrected == 0; };
    const uint8_t* record = block.data() + layout.headerCopyBytes();
    if (!clean(decodeHeader(block.data())) || !clean(decodeRegionRecord(record, nullptr, layout.recordShape())))
        return false;
    return !layout.middleHoldsSet(g) || clean(decodeSetRecord(record + layout.regionRecordBytes(), nullptr,
                                                              layout.setPayload(), layout.version()));
}

bool RegionReader::findRecord(const Layout& layout, uint64_t g, Placement& place,
                              RegionResult& r) {
    const size_t bytes = static_cast<size_t>(layout.regionRecordBytes());
    recordA_.resize(bytes);
    readOrZero(*place.store, recordA_.data(), bytes, shifted(layout.recordStart(g, 0), place.storeShift));
    // The first copy alone, as a rule intact; else each codeword from whichever copy has it.
    Decoded<RegionRecord> first = decodeRegionRecord(recordA_.data(), nullptr, layout.recordShape());
    if (first.outcome == RecordOutcome::Ok && first.corrected == 0 && acceptRecord(layout, g, std::move(first), r)) {
        // The middle block lies where damage to the recovery file would otherwise go unseen.
        if (layout.middleCopies() && !middleBlockIntact(layout, g, place)) r.recordRepaired = true;
        return true;
    }
    std::vector<std::vector<uint8_t>> others(static_cast<size_t>(layout.recordCopies() - 1), std::vector<uint8_t>(bytes));
    CopyList copies{recordA_.data()};
    for (size_t c = 0; c < others.size(); ++c) {
        readOrZero(*place.store, others[c].data(), bytes,
                   shifted(layout.recordStart(g, static_cast<int>(c) + 1), place.storeShift));
        copies.push_back(others[c].data());
    }
    if (acceptRecord(layout, g, decodeRegionRecord(copies, layout.recordShape()), r)) return true;
    return findMovedRecord(layout, g, place, r);
}

// A record moved: looked for by its magic around where the region should be.
bool RegionReader::findMovedRecord(const Layout& layout, uint64_t g, Placement& place, RegionResult& r) {
    const size_t bytes = static_cast<size_t>(layout.regionRecordBytes());
    int64_t from = shifted(layout.regionStart(g), place.storeShift) - static_cast<int64_t>(kSearchMargin);
    int64_t to = shifted(layout.regionStart(g) + layout.regionBytes(g), place.storeShift) +
                       static_cast<int64_t>(kSearchMargin);
    clip(*place.store, from, to);
    std::vector<uint8_t> record(bytes);
    for (int64_t p : magicIn(*place.store, from, to)) {
        if (p + static_cast<int64_t>(bytes) > to) break;
        readOrZero(*place.store, record.data(), bytes, p);
        if (!acceptRecord(layout, g, decodeRegionRecord(record.data(), nullptr, layout.recordShape()), r)) continue;
        r.recordRepaired = true;
        // Which copy it is: the nearest of the expected places, as the record now says.
        const uint32_t s = r.record.slice;
        const auto header = static_cast<int64_t>(layout.headerCopyBytes());
        std::vector<int64_t> expected{static_cast<int64_t>(layout.recordStart(g, 0)),
                                      static_cast<int64_t>(layout.parityOffset(g, layout.n() - layout.k(), s)) + header};
        if (layout.recordCopies() == 3)
            expected.push_back(expected[0] + static_cast<int64_t>(bytes) + layout.middleSlot() * static_cast<int64_t>(s) + header);
        int64_t shift = p - expected[0];
        for (int64_t e : expected)
            if (std::llabs(p - e - place.storeShift) < std::llabs(shift - place.storeShift)) shift = p - e;
        place.storeShift = shift;
        return true;
    }
    return false;
}

RegionResult RegionReader::read(const Layout& layout, uint64_t g, Placement& place,
                                std::vector<uint8_t>& buf) {
    const int n = layout.n();
    RegionResult r;
    r.region = layout.region(g);
    if (findRecord(layout, g, place, r) && r.record.last) {
        r.region.last = true;
        r.region.slice = r.record.slice;
        r.region.dataBytes = r.record.dataBytes;
    }
    const Region& reg = r.region;
    const size_t s = reg.slice;
    r.phase = layout.sectorPhases(reg);
    buf.resize(static_cast<size_t>(n) * s);
    std::vector<uint8_t*> slices(static_cast<size_t>(n));
    for (size_t i = 0; i < slices.size(); ++i) slices[i] = buf.data() + i * s;

    const std::vector<char> found = readSlices(layout, g, place, r, slices.data());
    std::vector<bool> foundNow(found.begin(), found.end());
    if (r.recordFound && std::find(found.begin(), found.end(), 0) != found.end())
        findMissing(layout, g, place, r, buf, foundNow);
    const RegionDecodeResult dec = decodeDamage(r, slices.data(), foundNow);
    r.symbolsCorrected = dec.symbolsCorrected;
    r.mostErased = dec.mostErased;
    r.state.assign(static_cast<size_t>(n), SliceState::Unchecked);
    r.unrestored.assign(static_cast<size_t>(n), {});
    if (r.recordFound) checkSlices(r, slices.data(), found, foundNow, dec);
    else hashData(r, buf);
    return r;
}

// Every slice read from where it is expected, and whether its hash matches there.
std::vector<char> RegionReader::readSlices(const Layout& layout, uint64_t g, Placement& place, const RegionResult& r,
                                           uint8_t* const* slices) {
    const size_t n = static_cast<size_t>(layout.n()), k = static_cast<size_t>(layout.k());
    const Region& reg = r.region;
    const size_t s = reg.slice;
    std::vector<char> found(n, 0);
    pool_.run(n, [&](size_t begin, size_t end, unsigned) {
        for (size_t i = begin; i < end; ++i) {
            size_t bytes = s;
            if (i < k) {
                bytes = reg.storedBytes(static_cast<int>(i));
                readData(place, slices[i], reg.dataOffset + i * s, bytes);
                std::memset(slices[i] + bytes, 0, s - bytes);
            } else {
                readOrZero(*place.store, slices[i], s,
                           shifted(layout.parityOffset(g, static_cast<int>(i - k), reg.slice), place.storeShift));
            }
            found[i] = r.recordFound && isSlice(slices[i], bytes, r.record.slices[i]);
        }
    });
    return found;
}

// The slices not found erased where their sectors fail their checks, and decoded; without a
// record, decoded for errors alone or left as they are.
RegionDecodeResult RegionReader::decodeDamage(RegionResult& r, uint8_t* const* slices,
                                              const std::vector<bool>& foundNow) {
    const Region& reg = r.region;
    if (!r.recordFound) {
        // Nothing tells where the damage is, nor checks the result.
        if (lost_ == WithoutRecord::DecodeErrors) return codec_.decode(slices, reg.slice, {}, decoder_, pool_);
        return {};
    }
    if (std::find(foundNow.begin(), foundNow.end(), false) == foundNow.end()) return {};
    return codec_.decodeOthersIntact(slices, reg.slice, damageOf(r, slices, foundNow, r.sectorsErased), decoder_,
                                     pool_);
}

DamageMap RegionReader::damageOf(const RegionResult& r, uint8_t* const* slices, const std::vector<bool>& found,
                                 uint64_t& sectors) const {
    DamageMap damage(found.size());
    for (size_t i = 0; i < damage.size(); ++i)
        if (!found[i]) damage[i] = failingBytes(r, i, slices[i], storedOf(r.region, codec_.k(), i), sectors);
    return damage;
}

RegionResult RegionReader::readUnprotected(const Layout& layout, uint64_t g, Placement& place,
                                           std::vector<uint8_t>& buf) {
    const size_t n = static_cast<size_t>(layout.n()), k = static_cast<size_t>(layout.k());
    RegionResult r;
    r.region = layout.region(g);
    const Region& reg = r.region;
    buf.assign(n * reg.slice, 0);
    for (size_t i = 0; i < k; ++i)
        readData(place, buf.data() + i * reg.slice, reg.dataOffset + i * reg.slice, reg.storedBytes(static_cast<int>(i)));
    r.state.assign(n, SliceState::Unchecked);
    r.unrestored.assign(n, {});
    hashData(r, buf);
    return r;
}

void RegionReader::hashData(RegionResult& r, const std::vector<uint8_t>& buf) {
    const Region& reg = r.region;
    r.dataHashes.resize(static_cast<size_t>(codec_.k()));
    pool_.run(r.dataHashes.size(), [&](size_t begin, size_t end, unsigned) {
        for (size_t i = begin; i < end; ++i)
            r.dataHashes[i] = hashBytes(buf.data() + i * reg.slice, reg.storedBytes(static_cast<int>(i)));
    });
}

std::vector<bool> RegionReader::damagedInPlace(const RegionResult& r, uint8_t* const* slices,
                                               const std::vector<bool>& found) const {
    std::vector<bool> inPlace(found.size(), false);
    if (r.record.sectors.empty()) return inPlace;
    for (size_t i = 0; i < found.size(); ++i) {
        if (found[i]) continue;
        const uint32_t stored = storedOf(r.region, codec_.k(), i);
        uint64_t failing = 0;
        failingBytes(r, i, slices[i], stored, failing);
        inPlace[i] = 2 * failing < sectorsOf(stored, r.phase[i]);
    }
    return inPlace;
}

// The slices not found where expected and not merely damaged there, looked for around the
// region. Only when the damage where the slices are expected lies past the parity's reach:
// within it they are rebuilt exactly (and checked against their hashes) at less cost than
// the search's scan of the whole region, which a slice found moved would only spare parity.
void RegionReader::findMissing(const Layout& layout, uint64_t g, Placement& place, RegionResult& r,
                              std::vector<uint8_t>& buf, std::vector<bool>& found) {
    const size_t s = r.region.slice;
    std::vector<uint8_t*> slices(found.size());
    for (size_t i = 0; i < slices.size(); ++i) slices[i] = buf.data() + i * s;
    uint64_t sectors = 0;
    if (codec_.withinReach(damageOf(r, slices.data(), found, sectors), r.region.slice)) return;
    const std::vector<bool> inPlace = damagedInPlace(r, slices.data(), found);
    std::vector<bool> settled(found.size());
    for (size_t i = 0; i < found.size(); ++i) settled[i] = found[i] || inPlace[i];
    search(layout, g, place, r, buf, settled);
    for (size_t i = 0; i < found.size(); ++i) found[i] = settled[i] && !inPlace[i];
}

// Every slice decoding touched, or not found, checked against its hash; what is not exact
// then is given by the bytes that still fail their sector checks.
void RegionReader::checkSlices(RegionResult& r, uint8_t* const* slices, const std::vector<char>& found,
                               const std::vector<bool>& foundNow, const RegionDecodeResult& dec) {
    const int k = codec_.k();
    const size_t n = found.size();
    std::vector<char> exact(n, 0);
    pool_.run(n, [&](size_t begin, size_t end, unsigned) {
        for (size_t i = begin; i < end; ++i) {
            const bool changed = !dec.sliceChanged.empty() && dec.sliceChanged[i];
            if (foundNow[i] && !changed) {
                exact[i] = 1;
                continue;
            }
            const uint32_t stored = storedOf(r.region, k, i);
            exact[i] = isSlice(slices[i], stored, r.record.slices[i]);
            if (exact[i] != 0) continue;
            uint64_t failing = 0;
            r.unrestored[i] = failingBytes(r, i, slices[i], stored, failing);
            if (r.unrestored[i].empty()) r.unrestored[i].push_back({0, stored});
        }
    });
    for (size_t i = 0; i < n; ++i)
        r.state[i] = exact[i] == 0 ? SliceState::Unrestored
                     : found[i] != 0 ? SliceState::InPlace
                     : foundNow[i]   ? SliceState::Moved
                                     : SliceState::Rebuilt;
}

// Looks for the slices `which` (of the region's size s) in [from, to) of src, each near
// its expected offset; copies each one found into buf and marks it found. Returns where each
// was found in src, -1 where not.
std::vector<int64_t> RegionReader::lookFor(ByteSource& src, int64_t from, int64_t to, const Wanted& w,
                                           const RegionResult& r, std::vector<uint8_t>& buf,
                                           std::vector<bool>& found) {
    const uint32_t s = r.region.slice;
    clip(src, from, to);
    std::vector<WantedSlice> wanted;
    std::vector<int64_t> hints;
    for (size_t i = 0; i < w.which.size(); ++i) {
        wanted.push_back({r.record.slices[static_cast<size_t>(w.which[i])], s});
        hints.push_back(w.expected[i] - from);
    }
    // Read and searched in pieces, each into the buffer of the lane that takes it: the
    // window itself is never copied whole (a stream holds it already), and the lanes are
    // few, so their buffers stay small beside it. A piece reaches s - 1 bytes into the next,
    // so that no window of s bytes falls between two pieces.
    const size_t size = static_cast<size_t>(to - from);
    const size_t pieces = (size + kScanPiece - 1) / kScanPiece;
    std::vector<std::vector<int64_t>> partial(pieces);
    std::atomic<size_t> next{0};
    // Each lane takes the next piece not yet taken until none is left.
    pool_.run(std::min<size_t>(pool_.size(), kScanLanes), [&](size_t, size_t, unsigned) {
        std::vector<uint8_t> bytes;
        for (size_t q = next++; q < pieces; q = next++) {
            const size_t at = q * kScanPiece;
            const size_t count = std::min(kScanPiece + s - 1, size - at);
            bytes.resize(count);
            readOrZero(src, bytes.data(), count, from + static_cast<int64_t>(at));
            std::vector<int64_t> h(hints);
            for (int64_t& x : h) x -= static_cast<int64_t>(at);
            partial[q] = findSlices(bytes.data(), count, s, wanted, h);
            for (int64_t& x : partial[q])
                if (x >= 0) x += static_cast<int64_t>(at);
        }
    }, 1);
    // Where a slice was found in several pieces, the copy nearest its hint.
    std::vector<int64_t> at(wanted.size(), -1);
    for (const std::vector<int64_t>& part : partial)
        for (size_t i = 0; i < wanted.size(); ++i)
            if (part[i] >= 0 && (at[i] < 0 || std::llabs(part[i] - hints[i]) < std::llabs(at[i] - hints[i])))
                at[i] = part[i];
    for (size_t i = 0; i < w.which.size(); ++i) {
        if (at[i] < 0) continue;
        const size_t slice = static_cast<size_t>(w.which[i]);
        at[i] += from;
        readOrZero(src, buf.data() + slice * s, s, at[i]);
        found[slice] = true;
    }
    return at;
}

// The data slices not found, looked for around the region's data. Later data lies as far off
// as the last slice found moved, when its neighbours lie beside it: a slice whose content
// occurs elsewhere too (zeros, say) may be found in a place that says nothing about how the
// data moved.
void RegionReader::searchData(Placement& place, const RegionResult& r, std::vector<uint8_t>& buf,
                              std::vector<bool>& found, const std::vector<bool>& before) {
    const Region& reg = r.region;
    const uint32_t s = reg.slice;
    const int k = codec_.k();
    const auto expectedAt = [&](int i) {
        return static_cast<int64_t>(dataExpected(place, reg.dataOffset + static_cast<uint64_t>(i) * s));
    };
    Wanted w;
    for (int i = 0; i < k; ++i)
        if (!found[static_cast<size_t>(i)] && reg.storedBytes(i) == s) {
            w.which.push_back(i);
            w.expected.push_back(expectedAt(i));
        }
    if (w.which.empty()) return;
    const int64_t margin = static_cast<int64_t>(kSearchMargin);
    const int64_t from = static_cast<int64_t>(dataExpected(place, reg.dataOffset)) - margin;
    const int64_t to = static_cast<int64_t>(dataExpected(place, reg.dataOffset + reg.dataBytes - 1)) + 1 + margin;
    const std::vector<int64_t> at = lookFor(*place.data, from, to, w, r, buf, found);
    std::vector<int64_t> pos(static_cast<size_t>(k), -1);
    for (int i = 0; i < k; ++i)
        if (before[static_cast<size_t>(i)]) pos[static_cast<size_t>(i)] = expectedAt(i);
    for (size_t i = 0; i < w.which.size(); ++i)
        if (at[i] >= 0) pos[static_cast<size_t>(w.which[i])] = at[i];
    for (size_t i = 0; i < w.which.size(); ++i) {
        if (at[i] < 0 || !inDistinctRun(pos, r.record.slices, static_cast<size_t>(w.which[i]), s)) continue;
        const uint64_t x = reg.dataOffset + static_cast<uint64_t>(w.which[i]) * s;
        for (DataSegment& seg : place.segments)
            if (x >= seg.origStart && x < seg.origStart + seg.length)
                seg.shift = at[i] - static_cast<int64_t>(seg.curStart + (x - seg.origStart));
    }
}

// The parity slices not found, looked for around the region's parity; the store's shift
// follows those found moved beside their neighbours.
void RegionReader::searchParity(const Layout& layout, uint64_t g, Placement& place, const RegionResult& r,
                                std::vector<uint8_t>& buf, std::vector<bool>& found,
                                const std::vector<bool>& before) {
    const int n = layout.n(), k = layout.k();
    const uint32_t s = r.region.slice;
    // Where parity slice j was written, and where it is expected now.
    const auto written = [&](int j) { return static_cast<int64_t>(layout.parityOffset(g, j, s)); };
    const auto expectedAt = [&](int j) { return shifted(layout.parityOffset(g, j, s), place.storeShift); };
    Wanted w;
    for (int i = k; i < n; ++i)
        if (!found[static_cast<size_t>(i)]) {
            w.which.push_back(i);
            w.expected.push_back(expectedAt(i - k));
        }
    if (w.which.empty()) return;
    const int64_t margin = static_cast<int64_t>(kSearchMargin);
    const std::vector<int64_t> at = lookFor(*place.store, expectedAt(0) - margin, expectedAt(n - k) + margin, w, r, buf, found);
    std::vector<int64_t> pos(static_cast<size_t>(n - k), -1);
    const std::vector<SliceId> parityIds(r.record.slices.begin() + k, r.record.slices.end());
    for (int i = k; i < n; ++i)
        if (before[static_cast<size_t>(i)]) pos[static_cast<size_t>(i - k)] = expectedAt(i - k);
    for (size_t i = 0; i < w.which.size(); ++i)
        if (at[i] >= 0) pos[static_cast<size_t>(w.which[i] - k)] = at[i];
    // Slices beside each other across the middle block do not lie one slice apart: runs
    // are taken within either side of it.
    for (size_t i = 0; i < w.which.size(); ++i)
        if (at[i] >= 0 && inDistinctRun(pos, parityIds, static_cast<size_t>(w.which[i] - k), s))
            place.storeShift = at[i] - written(w.which[i] - k);
}

void RegionReader::search(const Layout& layout, uint64_t g, Placement& place, RegionResult& r,
                          std::vector<uint8_t>& buf, std::vector<bool>& found) {
    const std::vector<bool> before = found;  // found where expected
    searchData(place, r, buf, found, before);
    searchParity(layout, g, place, r, buf, found, before);
}

}  // namespace ruxrs
