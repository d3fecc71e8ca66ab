/*
 * Works out where everything lies in a container or recovery file, and how the volumes of a split
 * are named. The data is cut into regions of k slices, all full except perhaps the last. In the
 * file a region holds its data (containers only), a header copy and record, the parity slices, and
 * a second header copy and record; a middle block may stand among the parity. The constructor of
 * Layout settles the sizes, and the other methods compute offsets from them on demand, building on
 * region() and regionStart(). Writer and reader must get the same offsets, so any change here
 * changes the format.
 */
#include "format/format.h"

#include <algorithm>

namespace ruxrs {

namespace {

bool hasSmallFactor(uint64_t v) {
    for (uint64_t p : {2u, 3u, 5u, 7u, 11u, 13u})
        if (v % p == 0) return true;
    return false;
}

}  // namespace

// Looks for r below s so that s + r has no prime factor up to 13, and failing that, so that s + r
// is odd. For s = 16 the search starts at r = 8 and passes 24 to 28, which all have small factors,
// to return 13 (29). For s = 8 no sum from 8 to 15 qualifies, so the second loop returns 5 (13).
uint32_t rotationStep(uint32_t s) {
    const uint32_t half = s / 2;
    // The candidates in the documented order: half ... s - 1, then 0 ... half - 1.
    const auto candidate = [&](uint32_t t) { return (half + t) % s; };
    for (uint32_t t = 0; t < s; ++t) {
        const uint32_t r = candidate(t);
        if (!hasSmallFactor(static_cast<uint64_t>(s) + r)) return r;
    }
    for (uint32_t t = 0; t < s; ++t) {
        const uint32_t r = candidate(t);
        if ((static_cast<uint64_t>(s) + r) % 2 == 1) return r;
    }
    // Reached only for s = 0, as any other s has an odd sum among its candidates.
    return 0;
}

uint32_t chooseSlice(uint64_t length, int k, uint32_t largest) {
    const uint64_t kk = static_cast<uint64_t>(k);
    // A largest of 0 is treated as 1.
    const uint64_t most = std::clamp<uint64_t>(largest, 1, kMaxSlice);
    // First the fewest regions that hold the data at the largest slice, then the smallest slice
    // that fills that many. With length 1000000, k = 223 and a largest slice of 4096, two regions
    // are needed and the slice shrinks to 2243, so the last region is not left nearly empty.
    const uint64_t regions = std::max<uint64_t>(1, (length + kk * most - 1) / (kk * most));
    const uint64_t s = (length + regions * kk - 1) / (regions * kk);
    // An empty input gives 0 above and is raised to 1, as Layout divides by k times the slice.
    return static_cast<uint32_t>(std::clamp<uint64_t>(s, 1, most));
}

// Rounding down keeps the parity at or above the percentage: 10 gives k = 231, and 24 / 231 is
// 10.4 percent, while 232 would give 9.9. A percentage of 0 gives 255, no parity at all.
int kForPercent(int percent) {
    // Largest k with (255 - k) / k >= percent / 100, i.e. k <= 25500 / (100 + percent).
    return std::max(1, 25500 / (100 + percent));
}

// Only the data's end shortens a slice: with slices of 10 and 25 data bytes, slice 2 stores 5
// bytes and slice 3 none.
uint32_t Region::storedBytes(int i) const {
    const uint64_t begin = static_cast<uint64_t>(i) * slice;
    if (begin >= dataBytes) return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(slice, dataBytes - begin));
}

namespace {

constexpr const char* kRecoverySuffix = ".rux";

// Indexes count from 0 in the code and from 1 in names: index 0 of 3 gives ".vol1-of-3".
std::string volumeTag(int index, int count) {
    return std::string(".vol").append(std::to_string(index + 1)).append("-of-").append(std::to_string(count));
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The tag goes before the suffix, so "a.rux" becomes "a.vol1-of-3.rux"; a name without the suffix
// gets the tag at its end.
std::string volumeName(const std::string& recovery, int index, int count) {
    const std::string suffix(kRecoverySuffix);
    if (!endsWith(recovery, suffix)) return std::string(recovery).append(volumeTag(index, count));
    return recovery.substr(0, recovery.size() - suffix.size()).append(volumeTag(index, count)).append(suffix);
}

// Undoes volumeName() for a known index and count. An empty result means that path is not that
// volume.
std::string volumeBase(const std::string& path, int index, int count) {
    const std::string tag = volumeTag(index, count);
    if (endsWith(path, tag)) return path.substr(0, path.size() - tag.size());
    const std::string tagged = std::string(tag).append(kRecoverySuffix);
    if (endsWith(path, tagged)) return path.substr(0, path.size() - tagged.size()).append(kRecoverySuffix);
    return {};
}

// Finds the numbers in a bare file name, with the directory part of recovery left out. index and
// count are set only on success.
bool isVolumeName(const std::string& recovery, const std::string& fileName, int& index, int& count) {
    const std::string suffix(kRecoverySuffix);
    const size_t slash = recovery.find_last_of("/\\");
    std::string stem = slash == std::string::npos ? recovery : recovery.substr(slash + 1);
    const bool rux = endsWith(stem, suffix);
    if (rux) stem.resize(stem.size() - suffix.size());
    const std::string head = std::string(stem).append(".vol");
    const size_t tail = rux ? suffix.size() : 0;
    // The length test comes first: it keeps head and suffix from overlapping, so the subtraction
    // below cannot wrap around.
    if (fileName.size() <= head.size() + tail || fileName.compare(0, head.size(), head) != 0 ||
        (rux && !endsWith(fileName, suffix)))
        return false;
    const std::string middle = fileName.substr(head.size(), fileName.size() - head.size() - tail);
    const size_t of = middle.find("-of-");
    const auto number = [](const std::string& digits) {
        // Three digits at most keep std::stoi within range; -1 fails the checks on v and c.
        if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(digits);
    };
    if (of == std::string::npos) return false;
    const int v = number(middle.substr(0, of)), c = number(middle.substr(of + 4));
    if (c < 2 || v < 1 || v > c) return false;
    // The name as volumeName writes it: no leading zeros.
    if (fileName != volumeName(std::string(stem).append(rux ? suffix : std::string()), v - 1, c)) return false;
    index = v - 1;
    count = c;
    return true;
}

// k and fullSlice must not be zero, as their product is a divisor. A container has no set record,
// so its size is 0 and drops out of every sum.
Layout::Layout(int n, int k, uint32_t fullSlice, uint64_t length, bool container,
               uint32_t setPayload, uint8_t version, VolumeShare share, RecordSpread spread)
    : n_(n), k_(k), fullSlice_(fullSlice), length_(length), container_(container), version_(version), share_(share),
      setPayload_(container ? 0 : setPayload),
      setBytes_(container ? 0 : storedRecordBytes(setPayload, version)),
      recordBytes_(storedRecordBytes(regionRecordPayload({version, n, fullSlice}), version)),
      fullRegionData_(static_cast<uint64_t>(k) * fullSlice) {
    // Rounded up, so a partial region counts; a length of 0 gives no regions.
    regions_ = (length + fullRegionData_ - 1) / fullRegionData_;
    middle_ = spread == RecordSpread::AlsoMiddle && !container && version >= 3 && regions_ > 0;
    // A set record small beside a region record goes into every middle block: at most a
    // quarter more bytes per block, for as many copies as regions.
    setInEveryBlock_ = middle_ && setBytes_ * 4 <= recordBytes_;
}

// Parity slices are dealt out in turn, slice j to volume j % count, so the first volumes may hold
// one more. Ten slices over three volumes give 4, 3 and 3.
int Layout::parityHeld() const {
    const int parity = n_ - k_;
    if (!share_.split() || share_.index == kAllVolumes) return parity;
    return (parity - share_.index + share_.count - 1) / share_.count;
}

// Nothing the constructor derives depends on the share, so changing the index in a copy is enough.
Layout Layout::volume(int index) const {
    Layout v = *this;
    v.share_.index = index;
    return v;
}

// g must be below the number of regions. The last region takes what is left and gets its own
// smaller slice: with k = 4, full slices of 10 and a length of 65, region 1 starts at 40, holds 25
// bytes and has slices of 7.
Region Layout::region(uint64_t g) const {
    Region r;
    r.index = g;
    r.dataOffset = g * fullRegionData_;
    r.last = g + 1 == regions_;
    const uint64_t bytes = r.last ? length_ - r.dataOffset : fullRegionData_;
    r.dataBytes = static_cast<uint32_t>(bytes);
    const uint64_t k = static_cast<uint64_t>(k_);
    r.slice = r.last ? static_cast<uint32_t>((bytes + k - 1) / k) : fullSlice_;
    return r;
}

// Gives for each of the n slices the offset within a sector at which it starts, data slices first,
// then parity.
std::vector<uint32_t> Layout::sectorPhases(const Region& r) const {
    std::vector<uint32_t> phase(static_cast<size_t>(n_));
    const uint64_t start = regionStart(r.index);
    // A container's data lies in the region itself; otherwise the offsets are those in the
    // separate data.
    const uint64_t dataBase = container_ ? start : r.dataOffset;
    const uint64_t parityBase = start + (container_ ? r.dataBytes : 0) + headerCopyBytes() + recordBytes_;
    const auto parityAt = [&](int j) { return parityBase + static_cast<uint64_t>(j) * r.slice + middleBefore(r.index, j); };
    // A split's parity slices lie at the offsets of the volumes that store them.
    std::vector<Layout> volumes;
    if (share_.split())
        for (int v = 0; v < share_.count; ++v) volumes.push_back(volume(v));
    for (int i = 0; i < n_; ++i) {
        const int j = i - k_;
        const uint64_t at = i < k_ ? dataBase + static_cast<uint64_t>(i) * r.slice
                            : share_.split() ? volumes[static_cast<size_t>(j % share_.count)].paritySliceStart(r.index, j)
                                             : parityAt(j);
        phase[static_cast<size_t>(i)] = static_cast<uint32_t>(at % kSectorBytes);
    }
    return phase;
}

uint64_t Layout::plainRegionBytes(uint64_t g) const {
    const Region r = region(g);
    return (container_ ? r.dataBytes : 0) + 2 * (headerCopyBytes() + recordBytes_) +
           static_cast<uint64_t>(parityHeld()) * r.slice;
}

uint64_t Layout::regionBytes(uint64_t g) const {
    return plainRegionBytes(g) + middleBlockBytes(g);
}

// Must agree with regionBytes(): each region has to start where the one before it ends, apart from
// a set record standing between them.
uint64_t Layout::regionStart(uint64_t g) const {
    uint64_t first = kHeaderBytes + setBytes_;
    // A version 3 recovery file's middle copy of the set record, unless a middle block holds it.
    if (version_ >= 3 && !container_ && !middle_ && g >= middleSetBefore()) first += setBytes_;
    // Returns before plainRegionBytes(0) is used as the size of a full region; from g = 1 on,
    // region 0 cannot be the short last one.
    if (g == 0) return first;
    // Every region before g is full, and has its middle block (with the set record in every
    // one, or in that of the middle region).
    const uint64_t block = middle_ ? headerCopyBytes() + recordBytes_ : 0;
    const uint64_t sets = setInEveryBlock_ ? g : middle_ && g > middleSetBefore() ? 1 : 0;
    return first + g * (plainRegionBytes(0) + block) + sets * setBytes_;
}

uint64_t Layout::dataStart(uint64_t g) const { return regionStart(g); }

// Copy 0 stands before the parity, copy 1 after it and copy 2 in the middle block, so their order
// in the file is 0, 2, 1. Copy 2 has a place only where there are middle blocks.
uint64_t Layout::recordStart(uint64_t g, int copy) const {
    const Region r = region(g);
    const uint64_t first = regionStart(g) + (container_ ? r.dataBytes : 0) + headerCopyBytes();
    if (copy == 0) return first;
    if (copy == 2) return first + recordBytes_ + static_cast<uint64_t>(middleSlot()) * r.slice + headerCopyBytes();
    return first + recordBytes_ + headerCopyBytes() + static_cast<uint64_t>(parityHeld()) * r.slice +
           middleBlockBytes(g);
}

uint64_t Layout::headerCopyStart(uint64_t g, int copy) const { return recordStart(g, copy) - headerCopyBytes(); }

uint64_t Layout::paritySliceStart(uint64_t g, int j) const { return parityOffset(g, j, region(g).slice); }

uint64_t Layout::parityOffset(uint64_t g, int j, uint32_t s) const {
    // A volume stores its own slices without gaps: of three volumes, number 1 has slice 7 in slot
    // 2 (7 / 3). Only slices that belong to the volume may be asked for.
    const int slot = share_.split() && share_.index != kAllVolumes ? j / share_.count : j;
    return recordStart(g, 0) + recordBytes_ + static_cast<uint64_t>(slot) * s + middleBefore(g, slot);
}

// Copy 0 follows the file header and the last copy ends at the trailer. With a copy in every block
// and 4 regions there are 6 copies, and copy 3 is in region 2.
uint64_t Layout::setRecordStart(int copy) const {
    if (copy == 0) return kHeaderBytes;
    if (copy + 1 >= setCopies()) return trailerStart() - setBytes_;
    // The copies between: one in each middle block, or one in the middle region's, or one
    // before the middle region.
    if (setInEveryBlock_) return recordStart(static_cast<uint64_t>(copy - 1), 2) + recordBytes_;
    if (middle_) return recordStart(middleSetBefore(), 2) + recordBytes_;
    // regionStart() already counts this copy for that region, so one record back is where it
    // begins.
    return regionStart(middleSetBefore()) - setBytes_;
}

int Layout::setCopies() const {
    if (version_ < 3) return 2;
    return setInEveryBlock_ ? 2 + static_cast<int>(regions_) : 3;
}

uint64_t Layout::trailerStart() const {
    // Without regions the set records stand one after another behind the header; the last copy is
    // added in the return.
    uint64_t end = kHeaderBytes + setBytes_ * static_cast<uint64_t>(setCopies() - 1);
    if (regions_ > 0) end = regionStart(regions_ - 1) + regionBytes(regions_ - 1);
    return end + setBytes_;
}

}  // namespace ruxrs
