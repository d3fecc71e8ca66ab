#include "protect/protect.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/errors.h"
#include "protect/file_list.h"
#include "platform/files.h"
#include "format/format.h"
#include "platform/progress.h"
#include "format/records.h"
#include "coding/region_codec.h"
#include "format/slice_hash.h"
#include "platform/worker_pool.h"

namespace ruxrs {

namespace {

// The data to protect: one input, or several one after another. Read front to back; or,
// when every input is a regular file, at any offset of the data from several threads at
// once, each input up to the size it had when opened.
class DataReader {
public:
    explicit DataReader(std::vector<Input*> inputs) : inputs_(std::move(inputs)) {
        positional_ = std::all_of(inputs_.begin(), inputs_.end(), [](Input* in) { return in->isRegularFile(); });
        for (Input* in : inputs_) ends_.push_back((ends_.empty() ? 0 : ends_.back()) + (positional_ ? in->size() : 0));
    }
    bool positional() const { return positional_; }
    size_t readFull(uint8_t* dst, size_t count) {
        size_t done = 0;
        while (done < count && current_ < inputs_.size()) {
            const size_t got = inputs_[current_]->readFull(dst + done, count - done);
            done += got;
            if (done < count) ++current_;  // readFull stops short only at an input's end
        }
        return done;
    }
    // Positional: the bytes of the data from offset on, count of them or up to its end;
    // throws where an input has shrunk since it was opened.
    size_t readAt(uint8_t* dst, size_t count, uint64_t offset) {
        size_t done = 0;
        size_t f = static_cast<size_t>(std::upper_bound(ends_.begin(), ends_.end(), offset) - ends_.begin());
        for (; done < count && f < inputs_.size(); ++f) {
            const uint64_t start = ends_[f] - inputs_[f]->size();
            const uint64_t at = offset + done - start;
            const size_t want = static_cast<size_t>(std::min<uint64_t>(count - done, ends_[f] - (offset + done)));
            if (inputs_[f]->readAt(dst + done, want, at) != want) throw changedSize(*inputs_[f]);
            done += want;
        }
        return done;
    }
    // Positional: throws when some input has grown since it was opened.
    void checkNoneGrew() {
        uint8_t byte = 0;
        for (Input* in : inputs_)
            if (in->readAt(&byte, 1, in->size()) != 0) throw changedSize(*in);
    }

private:
    static ToolError changedSize(const Input& in) {
        return ToolError(in.name() + ": changed size while being read (" + std::to_string(in.size()) +
                         " bytes when opened)");
    }

    std::vector<Input*> inputs_;
    std::vector<uint64_t> ends_;  // positional: where each input ends in the data
    bool positional_ = false;
    size_t current_ = 0;
};

// Asks Linux to back the whole 2 MiB pages within count bytes at p with huge pages where it
// does so on request: the coding reads every region's slices at once, so far fewer of its
// page-table entries are in use. Only whole pages, so that no byte beyond the buffer is
// ever held in memory.
void adviseHugePages([[maybe_unused]] uint8_t* p, [[maybe_unused]] size_t count) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + count) & ~(kHuge - 1);
    if (begin < end) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint only
#endif
}

// A buffer left as allocated, so that its pages are first touched by the workers that fill
// them rather than all by one thread at the start.
class Bytes {
public:
    void allocate(size_t count) {
        p_ = std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(count, 1));
        size_ = count;
        adviseHugePages(p_.get(), count);
    }
    uint8_t* data() { return p_.get(); }
    const uint8_t* data() const { return p_.get(); }
    size_t size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> p_;
    size_t size_ = 0;
};

// One region on its way through: its data as read, then its parity, slice ids and records.
struct RegionWork {
    Bytes data, parity;                  // k and n - k slices of the full size
    size_t got = 0;                      // data bytes read
    Region region;
    std::vector<SliceId> ids;            // n
    std::vector<uint32_t> sectors;       // n * sectorEntries(full slice)
    bool dataIdentified = false;         // ids and sectors of the data slices, as a full region
    RegionRecord record;                 // encoded by the writer
};

// The reading of a region in chunks of one full slice each by whichever worker comes next,
// so that each identifies the slice it read while the slice is still in its cache: at the
// chunks' offsets at once where the data can be read so, else in turn under a lock.
class RegionFill {
public:
    RegionFill(DataReader& data, RegionWork& w, uint64_t dataOffset, size_t k, uint32_t fullSlice)
        : data_(data), w_(w), dataOffset_(dataOffset), k_(k), fullSlice_(fullSlice) {
        w.got = 0;
        w.dataIdentified = true;
    }
    // Reads the next chunk; returns its index, or k when the region is read (or the data
    // ended), and in got the bytes read.
    size_t readNext(size_t& got) {
        if (data_.positional()) {
            const size_t c = next_.fetch_add(1);
            if (c >= k_) return k_;
            got = data_.readAt(w_.data.data() + c * fullSlice_, fullSlice_, dataOffset_ + uint64_t{c} * fullSlice_);
            got_.fetch_add(got);
            return c;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_ || next_ >= k_) return k_;
        const size_t c = next_++;
        got = data_.readFull(w_.data.data() + c * fullSlice_, fullSlice_);
        got_ += got;
        if (got < fullSlice_) ended_ = true;
        return c;
    }
    // After the pass: the region's bytes, in w; whether it is full.
    bool finish() {
        w_.got = got_.load();
        return w_.got == k_ * fullSlice_;
    }

private:
    DataReader& data_;
    RegionWork& w_;
    uint64_t dataOffset_;
    size_t k_;
    uint32_t fullSlice_;
    std::mutex mutex_;
    std::atomic<size_t> next_{0}, got_{0};
    bool ended_ = false;
};

// One file the regions are written to: a container, a recovery file, or one volume of a
// split one, where it stands, the header copied before every region record, and where
// those copies went (to be given the length and the data hash at the end).
struct TargetFile {
    Output* out = nullptr;
    std::array<uint8_t, kHeaderBytes> headerCopy{};
    uint64_t written = 0;            // bytes, the first region's offset to start with
    std::vector<uint64_t> headerCopies;
};

// What the regions are written between: the files (one, or the volumes), and (recovery
// files) the set record's middle copy.
struct ProtectTarget {
    std::vector<TargetFile> files;
    const std::vector<uint8_t>* set = nullptr;
    uint64_t middleSetBefore = 0;    // the region the set's middle copy precedes
    Layout layout;                   // where every region before the last lies
};

class Protector {
public:
    Protector(const ProtectOptions& o, bool container, uint32_t fullSlice, ProtectTarget target)
        : o_(o), container_(container), fullSlice_(fullSlice), target_(std::move(target)),
          layout_(target_.layout), codec_(o.n, o.k),
          pool_(o.threads == 0 ? WorkerPool::defaultWorkers() : o.threads) {}

    // Reads, codes and writes every region; returns the data's length. Three regions are
    // in flight: while the workers code one, one thread writes the one before, and the
    // workers read and identify the one after between the coding's blocks, so that the
    // reading holds up no worker for long and the coding's end waits on no single thread.
    uint64_t run(DataReader& data, Progress& progress) {
        const size_t k = static_cast<size_t>(o_.k), n = static_cast<size_t>(o_.n);
        RegionWork work[3];
        for (RegionWork& w : work) {
            w.data.allocate(k * fullSlice_);
            w.parity.allocate((n - k) * fullSlice_);
            w.ids.resize(n);
            w.sectors.resize(n * sectorEntries(fullSlice_));
        }
        codeAndRead(nullptr, data, work[0], 0);
        uint64_t total = 0;
        RegionWork* pending = nullptr;  // coded, not yet written
        for (uint64_t g = 0; work[g % 3].got > 0; ++g) {
            RegionWork& w = work[g % 3];
            RegionWork& next = work[(g + 1) % 3];
            next.got = 0;
            std::future<void> writing;
            if (pending != nullptr)
                writing = std::async(std::launch::async, [this, pending] { write(*pending); });
            w.region.index = g;
            w.region.dataOffset = total;
            w.region.dataBytes = static_cast<uint32_t>(w.got);
            w.region.slice = w.got == w.data.size()
                                 ? fullSlice_
                                 : static_cast<uint32_t>((w.got + k - 1) / k);
            // A short region is the last: nothing follows it to read.
            codeAndRead(&w, data, next, w.got == w.data.size() ? g + 1 : 0);
            identifyRest(w);
            if (writing.valid()) writing.get();
            total += w.got;
            w.region.last = next.got == 0;
            RegionRecord& rec = w.record;
            rec.index = static_cast<uint32_t>(g);
            rec.last = w.region.last;
            rec.n = o_.n;
            rec.dataOffset = w.region.dataOffset;
            rec.slice = w.region.slice;
            rec.dataBytes = w.region.dataBytes;
            rec.length = rec.last ? total : 0;
            rec.slices = w.ids;
            rec.sectorsPerSlice = sectorEntries(fullSlice_);
            rec.sectors = w.sectors;
            for (size_t i = 0; i < k; ++i) dataHasher_.add(rec.slices[i].hash);
            progress.update(total);
            pending = &w;
        }
        if (pending != nullptr) write(*pending);
        if (data.positional()) data.checkNoneGrew();
        return total;
    }

    Hash128 dataHashNow() const { return dataHasher_.digest(); }
    const std::vector<TargetFile>& files() const { return target_.files; }

private:
    // Slice i of w, with its stored bytes, into w's ids and sectors at the phases given.
    void identifySlice(RegionWork& w, size_t i, const uint8_t* slice, uint32_t bytes,
                       const std::vector<uint32_t>& phase) {
        const uint32_t per = sectorEntries(fullSlice_);
        w.ids[i] = identify(slice, bytes);
        sectorChecks(slice, bytes, phase[i], per, w.sectors.data() + i * per);
    }

    // One pass of the workers: the parity of w (when given) computed block by block, and
    // between those blocks the data of region `index` read into next, chunk by chunk,
    // each chunk identified as a data slice of a full region as soon as it is read (when
    // the region turns out short, identifyRest does it again). With w given, index 0 reads
    // nothing (region 0 is read first, alone).
    void codeAndRead(RegionWork* w, DataReader& data, RegionWork& next, uint64_t index) {
        const size_t n = static_cast<size_t>(o_.n), k = static_cast<size_t>(o_.k);
        std::vector<uint8_t*> slices(n);
        std::unique_ptr<RegionEncoding> encoding;
        if (w != nullptr) {
            const uint32_t s = w->region.slice;
            std::memset(w->data.data() + w->got, 0, k * s - w->got);
            for (size_t i = 0; i < k; ++i) slices[i] = w->data.data() + i * s;
            for (size_t j = 0; j < n - k; ++j) slices[k + j] = w->parity.data() + j * s;
            encoding = std::make_unique<RegionEncoding>(codec_, slices.data(), s, pool_.size());
        }
        const bool reading = w == nullptr || index != 0;
        Region full;
        full.index = index;
        full.dataOffset = index * k * uint64_t{fullSlice_};
        full.slice = fullSlice_;
        full.dataBytes = static_cast<uint32_t>(k * fullSlice_);
        RegionFill fill(data, next, full.dataOffset, k, fullSlice_);
        if (!reading) next.dataIdentified = false;
        const std::vector<uint32_t> phase = reading ? layout_.sectorPhases(full) : std::vector<uint32_t>();
        const std::vector<int> order = interleave(encoding ? encoding->blocks() : 0, reading ? k : 0);
        pool_.runEach(order.size(), [&](size_t begin, size_t end, unsigned worker) {
            for (size_t q = begin; q < end; ++q) {
                if (order[q] >= 0) {
                    encoding->encodeBlock(static_cast<size_t>(order[q]), worker);
                    continue;
                }
                size_t got = 0;
                const size_t c = fill.readNext(got);
                if (c < k && got == fullSlice_)
                    identifySlice(next, c, next.data.data() + c * fullSlice_, fullSlice_, phase);
            }
        });
        if (!fill.finish()) next.dataIdentified = false;
    }

    // The order of one pass's items: the coding's blocks (their indices) spread over the
    // first half of the chunks to read (-1 each), the rest of the chunks after them, so that
    // the workers seldom read at once and the last items are all short ones.
    static std::vector<int> interleave(size_t blocks, size_t chunks) {
        std::vector<int> order;
        order.reserve(blocks + chunks);
        const size_t early = blocks == 0 ? 0 : chunks / 2;
        size_t placed = 0;
        for (size_t b = 0; b < blocks; ++b) {
            order.push_back(static_cast<int>(b));
            const size_t until = early * (b + 1) / blocks;
            for (; placed < until; ++placed) order.push_back(-1);
        }
        for (; placed < chunks; ++placed) order.push_back(-1);
        return order;
    }

    // Identifies the parity slices of w, and its data slices when it is the short last region.
    void identifyRest(RegionWork& w) {
        const size_t n = static_cast<size_t>(o_.n), k = static_cast<size_t>(o_.k);
        const uint32_t s = w.region.slice;
        const std::vector<uint32_t> phase = layout_.sectorPhases(w.region);
        const size_t first = w.dataIdentified ? k : 0;
        pool_.runEach(n - first, [&](size_t begin, size_t end, unsigned) {
            for (size_t q = begin; q < end; ++q) {
                const size_t i = first + q;
                if (i < k)
                    identifySlice(w, i, w.data.data() + i * s, w.region.storedBytes(static_cast<int>(i)), phase);
                else
                    identifySlice(w, i, w.parity.data() + (i - k) * s, s, phase);
            }
        });
    }

    static void put(TargetFile& f, const uint8_t* p, size_t count) {
        f.out->write(p, count);
        f.written += count;
    }

    // A region as FORMAT.md lays it out: [data] | header | record | parity | header | record,
    // a recovery file's middle block between the two halves of the parity it holds (all of
    // it, or in each volume of a split one its share), one written without middle blocks
    // after the set record's middle copy when this is the region it precedes. The record is
    // encoded here, on the writer's thread, beside the coding of the next region.
    void write(const RegionWork& w) {
        const std::vector<uint8_t> record = encodeRegionRecord(w.record, fullSlice_);
        for (size_t v = 0; v < target_.files.size(); ++v) {
            TargetFile& f = target_.files[v];
            if (target_.set != nullptr && w.region.index == target_.middleSetBefore && !layout_.middleCopies())
                put(f, target_.set->data(), target_.set->size());
            if (container_) put(f, w.data.data(), static_cast<size_t>(w.got));
            putRecord(f, record);
            writeParity(f, w, record, static_cast<int>(v));
            putRecord(f, record);
        }
    }

    // A copy of the header, then the region's record.
    static void putRecord(TargetFile& f, const std::vector<uint8_t>& record) {
        f.headerCopies.push_back(f.written);
        put(f, f.headerCopy.data(), f.headerCopy.size());
        put(f, record.data(), record.size());
    }

    // The parity slices file v holds (j = v, v + V, ... of a volume; all of them otherwise),
    // with the middle block before its slot middleSlot(): header copy | record [| set record].
    void writeParity(TargetFile& f, const RegionWork& w, const std::vector<uint8_t>& record, int v) {
        const size_t s = w.region.slice;
        const Layout held = layout_.volume(v);
        const int step = held.share().split() ? held.share().count : 1;
        // Slices back to back in the parity buffer go out in one write.
        size_t run = 0, from = static_cast<size_t>(v);
        const auto flush = [&] {
            if (run > 0) put(f, w.parity.data() + from * s, run * s);
            from += run * static_cast<size_t>(step);
            run = 0;
        };
        for (int slot = 0; slot < held.parityHeld(); ++slot) {
            if (held.middleCopies() && slot == held.middleSlot()) {
                flush();
                putRecord(f, record);
                if (held.middleHoldsSet(w.region.index)) put(f, target_.set->data(), target_.set->size());
            }
            if (step > 1) {
                run = 1;
                flush();
            } else {
                ++run;
            }
        }
        flush();
    }

    const ProtectOptions& o_;
    bool container_;
    uint32_t fullSlice_;
    ProtectTarget target_;
    Layout layout_;
    RegionCodec codec_;
    WorkerPool pool_;
    DataHasher dataHasher_;
};

OutputOptions outputOptions(bool force) {
    OutputOptions o;
    o.force = force;
    return o;
}

HeaderRecord headerFor(const ProtectOptions& o, uint32_t slice, bool recoveryFile) {
    HeaderRecord h;
    h.kind = HeaderKind::Header;
    h.n = o.n;
    h.k = o.k;
    h.fullSlice = slice;
    h.recoveryFile = recoveryFile;
    return h;
}

// Ends a file: the trailer with the length and the data hash, the header and its copies
// given them too where the output can be rewritten, and the file under its name.
void finish(const TargetFile& f, HeaderRecord h, const Protector& p, uint64_t length) {
    h.lengthKnown = true;
    h.length = length;
    h.dataHash = p.dataHashNow();
    HeaderRecord t = h;
    t.kind = HeaderKind::Trailer;
    f.out->write(encodeHeader(t).data(), kHeaderBytes);
    if (!f.out->isStdout()) {
        const std::array<uint8_t, kHeaderBytes> header = encodeHeader(h);
        f.out->writeAt(header.data(), kHeaderBytes, 0);
        for (uint64_t at : f.headerCopies) f.out->writeAt(header.data(), kHeaderBytes, at);
    }
}

// A recovery file keeps a third copy of its records in the middle of each region's parity,
// split or not, so that no end of a file, nor damage as dense as half its sectors, takes
// every copy.
constexpr RecordSpread kRecoverySpread = RecordSpread::AlsoMiddle;

// The volumes create writes: as many as asked, or the fewest whose largest (the first, which
// holds the most parity slices) is within the size asked; 0 when not split.
int volumesFor(const ProtectOptions& o, const Layout& whole) {
    if (o.volumeSize == 0) return o.volumes > 1 ? o.volumes : 0;
    for (int count = 1; count <= o.n - o.k; ++count) {
        const VolumeShare share{count > 1 ? count : 0, 0};
        const Layout split(o.n, o.k, whole.fullSlice(), whole.length(), false, whole.setPayload(),
                           kFormatVersion, share, kRecoverySpread);
        if (split.totalBytes() <= o.volumeSize) return count > 1 ? count : 0;
    }
    const Layout most(o.n, o.k, whole.fullSlice(), whole.length(), false, whole.setPayload(), kFormatVersion,
                      VolumeShare{o.n - o.k, 0}, kRecoverySpread);
    throw ToolError("volumes of at most " + std::to_string(o.volumeSize) + " bytes cannot hold this recovery data: " +
                    "the smallest, each holding one parity slice of every region, take " +
                    std::to_string(most.totalBytes()) + " bytes");
}

}  // namespace

uint64_t protectMemory(int n, uint32_t slice) {
    return 3 * static_cast<uint64_t>(n) * slice;
}

uint32_t largestSliceWithin(uint64_t memoryLimit, int n) {
    return static_cast<uint32_t>(std::min<uint64_t>(kMaxSlice, memoryLimit / protectMemory(n, 1)));
}

uint32_t sliceFor(const ProtectOptions& o, uint64_t length) {
    const uint64_t needed = std::max<uint64_t>(1, (length + static_cast<uint64_t>(o.k) - 1) / static_cast<uint64_t>(o.k));
    if (o.slice != 0) return static_cast<uint32_t>(std::min<uint64_t>(o.slice, needed));
    const uint32_t largest = std::max<uint32_t>(1, largestSliceWithin(o.memoryLimit, o.n));
    return length == kMaxStreamLength ? largest : chooseSlice(length, o.k, largest);
}

ProtectSummary encodeContainer(const std::string& inPath, const std::string& outPath,
                               const ProtectOptions& o) {
    Input in(inPath);
    if (outPath == "-" && stdoutIsTerminal())
        throw ToolError("standard output is a terminal: refusing to write a container to it");
    Output out(outPath, &in, outputOptions(o.force));
    const bool sizeKnown = in.isRegularFile();
    const uint64_t announced = sizeKnown ? in.size() : 0;
    const uint32_t slice = sliceFor(o, sizeKnown ? announced : kMaxStreamLength);

    HeaderRecord h = headerFor(o, slice, false);
    h.lengthKnown = false;
    out.write(encodeHeader(h).data(), kHeaderBytes);

    // A stream's length comes at its end; every region but the last is full.
    const Layout layout(o.n, o.k, slice, sizeKnown ? announced : kMaxStreamLength, true, 0);
    Protector p(o, true, slice, {{{&out, encodeHeader(h), kHeaderBytes, {}}}, nullptr, 0, layout});
    DataReader data({&in});
    Progress progress(o.progress, "encoding", announced);
    const uint64_t total = p.run(data, progress);
    progress.finish();
    if (sizeKnown && total != announced)
        throw ToolError(in.name() + ": changed size while being read (" +
                        std::to_string(announced) + " bytes at the start, " +
                        std::to_string(total) + " read)");
    finish(p.files()[0], h, p, total);
    out.commit();
    return {total, p.files()[0].written + kHeaderBytes, Layout(o.n, o.k, slice, total, true, 0).regionCount(), slice, {}, {outPath}};
}

ProtectSummary createRecoveryFile(const std::vector<std::string>& names,
                                  const std::string& recovery, const ProtectOptions& o) {
    const std::vector<std::string> files = o.recursive ? filesAndTrees(names, recovery) : listedFiles(names);
    SetRecord set;
    std::vector<std::unique_ptr<Input>> inputs;
    std::vector<Input*> raw;
    for (const std::string& f : files) {
        inputs.push_back(std::make_unique<Input>(f));
        Input& in = *inputs.back();
        if (!in.isRegularFile()) throw ToolError(in.name() + ": not a regular file");
        set.files.push_back({nameInSet(f, recovery), in.size()});
        raw.push_back(&in);
    }
    for (size_t a = 0; a < set.files.size(); ++a)
        for (size_t b = a + 1; b < set.files.size(); ++b)
            if (set.files[a].name == set.files[b].name)
                throw ToolError(displayName(files[b]) + " is given twice");
    const uint64_t announced = set.totalLength();
    const uint32_t slice = sliceFor(o, announced);
    const uint32_t payload = setRecordPayload(set);
    const std::vector<uint8_t> setBytes = encodeSetRecord(set);
    const VolumeShare share{volumesFor(o, Layout(o.n, o.k, slice, announced, false, payload)), 0};
    const Layout layout(o.n, o.k, slice, announced, false, payload, kFormatVersion, share, kRecoverySpread);

    HeaderRecord h = headerFor(o, slice, true);
    h.lengthKnown = false;
    h.setPayload = payload;
    h.volumes = share.count;
    h.middleCopies = layout.middleCopies();
    // One recovery file, or its volumes: each begins with the header and the set record.
    std::vector<std::unique_ptr<Output>> outs;
    ProtectTarget target{{}, &setBytes, layout.middleSetBefore(), layout};
    ProtectSummary summary;
    for (int v = 0; v < std::max(1, share.count); ++v) {
        const std::string name = share.split() ? volumeName(recovery, v, share.count) : recovery;
        outs.push_back(std::make_unique<Output>(name, nullptr, outputOptions(o.force)));
        h.volume = v;
        TargetFile f{outs.back().get(), encodeHeader(h), 0, {}};
        f.out->write(f.headerCopy.data(), kHeaderBytes);
        f.out->write(setBytes.data(), setBytes.size());
        f.written = kHeaderBytes + setBytes.size();
        target.files.push_back(std::move(f));
        summary.outputs.push_back(name);
        summary.outputBytes += layout.volume(v).totalBytes();
    }
    Protector p(o, false, slice, std::move(target));
    DataReader data(raw);
    Progress progress(o.progress, "creating", announced);
    const uint64_t total = p.run(data, progress);
    progress.finish();
    if (total != announced)
        throw ToolError("the files changed size while being read (" + std::to_string(announced) +
                        " bytes at the start, " + std::to_string(total) + " read)");
    for (size_t v = 0; v < outs.size(); ++v) {
        // No region precedes the middle copy of the set record of an empty data.
        if (layout.regionCount() == 0) outs[v]->write(setBytes.data(), setBytes.size());
        outs[v]->write(setBytes.data(), setBytes.size());
        h.volume = static_cast<int>(v);
        finish(p.files()[v], h, p, total);
    }
    for (auto& out : outs) out->commit();
    summary.dataBytes = total;
    summary.regions = layout.regionCount();
    summary.slice = slice;
    summary.files = set.files;
    return summary;
}

}  // namespace ruxrs
