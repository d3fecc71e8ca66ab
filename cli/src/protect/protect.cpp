#include "protect/protect.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>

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

// The data to protect, read front to back: one input, or several one after another.
class DataReader {
public:
    explicit DataReader(std::vector<Input*> inputs) : inputs_(std::move(inputs)) {}
    size_t readFull(uint8_t* dst, size_t count) {
        size_t done = 0;
        while (done < count && current_ < inputs_.size()) {
            const size_t got = inputs_[current_]->readFull(dst + done, count - done);
            done += got;
            if (done < count) ++current_;  // readFull stops short only at an input's end
        }
        return done;
    }

private:
    std::vector<Input*> inputs_;
    size_t current_ = 0;
};

// One region on its way through: its data as read, then its parity and records.
struct RegionWork {
    std::vector<uint8_t> data, parity;  // k and n - k slices of the full size
    size_t got = 0;                      // data bytes read
    Region region;
    std::vector<uint8_t> record;         // the region record as stored
};

// What the regions are written between: the output, where it stands, the header copied
// before every region record, and (recovery files) the set record's middle copy.
struct ProtectTarget {
    Output& out;
    uint64_t offset = 0;             // of the first region in the output
    HeaderRecord header;             // as known before the data is read
    const std::vector<uint8_t>* set = nullptr;
    uint64_t middleSetBefore = 0;    // the region the set's middle copy precedes
    Layout layout;                   // where every region before the last lies
};

class Protector {
public:
    Protector(const ProtectOptions& o, bool container, uint32_t fullSlice, ProtectTarget target)
        : o_(o), container_(container), fullSlice_(fullSlice), out_(target.out), target_(target),
          headerCopy_(encodeHeader(target.header)), layout_(target.layout), codec_(o.n, o.k),
          pool_(o.threads == 0 ? WorkerPool::defaultWorkers() : o.threads) {}

    // Reads, codes and writes every region; returns the data's length. Three regions are
    // in flight: while the workers code one, one thread writes the one before and another
    // reads the one after, so that neither the reading nor the writing waits on the other.
    uint64_t run(DataReader& data, Progress& progress) {
        const size_t k = static_cast<size_t>(o_.k), n = static_cast<size_t>(o_.n);
        RegionWork work[3];
        for (RegionWork& w : work) {
            w.data.resize(k * fullSlice_);
            w.parity.resize((n - k) * fullSlice_);
        }
        const auto readInto = [&](RegionWork& w) {
            w.got = data.readFull(w.data.data(), w.data.size());
        };
        readInto(work[0]);
        uint64_t total = 0;
        RegionWork* pending = nullptr;  // coded, not yet written
        for (uint64_t g = 0; work[g % 3].got > 0; ++g) {
            RegionWork& w = work[g % 3];
            RegionWork& next = work[(g + 1) % 3];
            next.got = 0;
            std::future<void> writing, reading;
            if (pending != nullptr)
                writing = std::async(std::launch::async, [this, pending] { write(*pending); });
            if (w.got == w.data.size())  // a short region is the last
                reading = std::async(std::launch::async, [&] { readInto(next); });
            w.region.index = g;
            w.region.dataOffset = total;
            w.region.dataBytes = static_cast<uint32_t>(w.got);
            w.region.slice = w.got == w.data.size()
                                 ? fullSlice_
                                 : static_cast<uint32_t>((w.got + k - 1) / k);
            std::vector<SliceId> ids = code(w);
            if (reading.valid()) reading.get();
            if (writing.valid()) writing.get();
            total += w.got;
            w.region.last = next.got == 0;
            RegionRecord rec;
            rec.index = static_cast<uint32_t>(g);
            rec.last = w.region.last;
            rec.n = o_.n;
            rec.dataOffset = w.region.dataOffset;
            rec.slice = w.region.slice;
            rec.dataBytes = w.region.dataBytes;
            rec.length = rec.last ? total : 0;
            rec.slices = std::move(ids);
            rec.sectorsPerSlice = sectorEntries(fullSlice_);
            rec.sectors = std::move(sectors_);
            w.record = encodeRegionRecord(rec, fullSlice_);
            for (size_t i = 0; i < k; ++i) dataHasher_.add(rec.slices[i].hash);
            progress.update(total);
            pending = &w;
        }
        if (pending != nullptr) write(*pending);
        return total;
    }

    uint64_t written() const { return written_; }
    Hash128 dataHashNow() const { return dataHasher_.digest(); }
    // Where the header's copies were written, to be given the length and the data hash.
    const std::vector<uint64_t>& headerCopies() const { return headerCopies_; }

private:
    // Hashes the data slices, computes the parity slices and hashes them.
    std::vector<SliceId> code(RegionWork& w) {
        const size_t n = static_cast<size_t>(o_.n), k = static_cast<size_t>(o_.k);
        const uint32_t s = w.region.slice;
        std::memset(w.data.data() + w.got, 0, k * s - w.got);
        std::vector<uint8_t*> slices(n);
        for (size_t i = 0; i < k; ++i) slices[i] = w.data.data() + i * s;
        for (size_t j = 0; j < n - k; ++j) slices[k + j] = w.parity.data() + j * s;
        codec_.encode(slices.data(), s, pool_);
        std::vector<SliceId> ids(n);
        const uint32_t per = sectorEntries(fullSlice_);
        const std::vector<uint32_t> phase = layout_.sectorPhases(w.region);
        sectors_.assign(n * per, 0);
        pool_.run(n, [&](size_t begin, size_t end, unsigned) {
            for (size_t i = begin; i < end; ++i) {
                const uint32_t bytes = i < k ? w.region.storedBytes(static_cast<int>(i)) : s;
                ids[i] = identify(slices[i], bytes);
                sectorChecks(slices[i], bytes, phase[i], per, sectors_.data() + i * per);
            }
        }, 1);  // slices of much work each: pieces as small as the pool makes them
        return ids;
    }

    void put(const uint8_t* p, size_t count) {
        out_.write(p, count);
        written_ += count;
    }

    // A region as FORMAT.md lays it out: [data] | header | record | parity | header | record,
    // after the set record's middle copy when this is the region it precedes.
    void write(const RegionWork& w) {
        if (target_.set != nullptr && w.region.index == target_.middleSetBefore)
            put(target_.set->data(), target_.set->size());
        const size_t parityBytes = static_cast<size_t>(o_.n - o_.k) * w.region.slice;
        if (container_) put(w.data.data(), static_cast<size_t>(w.got));
        for (int copy = 0; copy < 2; ++copy) {
            headerCopies_.push_back(target_.offset + written_);
            put(headerCopy_.data(), headerCopy_.size());
            put(w.record.data(), w.record.size());
            if (copy == 0) put(w.parity.data(), parityBytes);
        }
    }

    const ProtectOptions& o_;
    bool container_;
    uint32_t fullSlice_;
    Output& out_;
    ProtectTarget target_;
    std::array<uint8_t, kHeaderBytes> headerCopy_;
    Layout layout_;
    RegionCodec codec_;
    WorkerPool pool_;
    DataHasher dataHasher_;
    std::vector<uint32_t> sectors_;  // of the region being coded
    std::vector<uint64_t> headerCopies_;
    uint64_t written_ = 0;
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

// Ends the output: the trailer with the length and the data hash, the header and its copies
// given them too where the output can be rewritten, and the output under its name.
void finish(Output& out, HeaderRecord h, const Protector& p, uint64_t length) {
    h.lengthKnown = true;
    h.length = length;
    h.dataHash = p.dataHashNow();
    HeaderRecord t = h;
    t.kind = HeaderKind::Trailer;
    out.write(encodeHeader(t).data(), kHeaderBytes);
    if (!out.isStdout()) {
        const std::array<uint8_t, kHeaderBytes> header = encodeHeader(h);
        out.writeAt(header.data(), kHeaderBytes, 0);
        for (uint64_t at : p.headerCopies()) out.writeAt(header.data(), kHeaderBytes, at);
    }
    out.commit();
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
    Protector p(o, true, slice, {out, kHeaderBytes, h, nullptr, 0, layout});
    DataReader data({&in});
    Progress progress(o.progress, "encoding", announced);
    const uint64_t total = p.run(data, progress);
    progress.finish();
    if (sizeKnown && total != announced)
        throw ToolError(in.name() + ": changed size while being read (" +
                        std::to_string(announced) + " bytes at the start, " +
                        std::to_string(total) + " read)");
    finish(out, h, p, total);
    return {total, p.written() + 2 * kHeaderBytes, Layout(o.n, o.k, slice, total, true, 0).regionCount(), slice, {}};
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
    Output out(recovery, nullptr, outputOptions(o.force));
    const uint64_t announced = set.totalLength();
    const uint32_t slice = sliceFor(o, announced);
    const uint32_t payload = setRecordPayload(set);
    const std::vector<uint8_t> setBytes = encodeSetRecord(set);

    HeaderRecord h = headerFor(o, slice, true);
    h.lengthKnown = false;
    h.setPayload = payload;
    out.write(encodeHeader(h).data(), kHeaderBytes);
    out.write(setBytes.data(), setBytes.size());

    const Layout layout(o.n, o.k, slice, announced, false, payload);
    Protector p(o, false, slice, {out, kHeaderBytes + setBytes.size(), h, &setBytes, layout.middleSetBefore(), layout});
    DataReader data(raw);
    Progress progress(o.progress, "creating", announced);
    const uint64_t total = p.run(data, progress);
    progress.finish();
    if (total != announced)
        throw ToolError("the files changed size while being read (" + std::to_string(announced) +
                        " bytes at the start, " + std::to_string(total) + " read)");
    // No region precedes the middle copy of the set record of an empty data.
    if (layout.regionCount() == 0) out.write(setBytes.data(), setBytes.size());
    out.write(setBytes.data(), setBytes.size());
    finish(out, h, p, total);
    return {total, layout.totalBytes(), layout.regionCount(), slice, set.files};
}

}  // namespace ruxrs
