// Decode and verify of a container: region after region, the data restored and written
// (decode) while the next region is read.
#include <algorithm>
#include <future>
#include <memory>
#include <optional>

#include "coding/region_codec.h"
#include "format/format.h"
#include "format/records.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/worker_pool.h"
#include "repair/byte_source.h"
#include "repair/region_reader.h"
#include "repair/restore.h"
#include "repair/restore_parts.h"

namespace ruxrs {

namespace {

// For a stream of unknown length that ends within region g (read at its shift), the layout
// of the data length whose container ends exactly there; none when the stream goes on or no
// length fits its end (damage, which the records found by their magic then sort out).
std::optional<Layout> layoutEndingHere(ByteSource& src, const Layout& full, uint64_t g, int64_t shift) {
    const int64_t fullEnd = static_cast<int64_t>(full.regionStart(g) + full.regionBytes(g) + kHeaderBytes) + shift;
    uint8_t probe = 0;
    if (fullEnd < 0 || src.readAt(&probe, 1, static_cast<uint64_t>(fullEnd)) == 1 || !src.sizeKnown()) return std::nullopt;
    const uint64_t first = full.region(g).dataOffset;
    const auto layoutOf = [&](uint64_t regionData) {
        return Layout(full.n(), full.k(), full.fullSlice(), first + regionData, true, 0, full.version());
    };
    const int64_t size = static_cast<int64_t>(src.size());
    // The container's size grows with the data's length: the length found by bisection.
    uint64_t lo = 1, hi = static_cast<uint64_t>(full.k()) * full.fullSlice();
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (static_cast<int64_t>(layoutOf(mid).totalBytes()) + shift < size) lo = mid + 1;
        else hi = mid;
    }
    Layout l = layoutOf(lo);
    if (static_cast<int64_t>(l.totalBytes()) + shift != size) return std::nullopt;
    return l;
}

}  // namespace

RestoreReport decodeContainer(const std::string& inPath, const std::string* outPath,
                              const RestoreOptions& o) {
    Input in(inPath);
    std::unique_ptr<ByteSource> src = openSource(in);
    std::unique_ptr<Output> out;
    // Opened first, so that an output that cannot be written is refused before any work.
    if (outPath != nullptr) {
        OutputOptions oo;
        oo.force = o.force;
        out = std::make_unique<Output>(*outPath, &in, oo);
    }
    if (!out) return restoreContainer(*src, in.name(), nullptr, o);
    try {
        RestoreReport report = restoreContainer(*src, in.name(), out.get(), o);
        out->commit();
        return report;
    } catch (const ToolError& e) {
        // A file output is not given its name; what went to a pipe or device stays there.
        const std::string output = out->name() + (out->isStdout() ? " is incomplete" : " was not written");
        throw ToolError(std::string(e.what()) + "; " + output + ", and " + in.name() + " is unchanged",
                        e.exitStatus());
    }
}

namespace {

// One container's restore, region after region: read and restore region g while region
// g - 1 is written, account for what it cost, and at the end weigh the data hash.
class ContainerRestore {
public:
    ContainerRestore(ByteSource& src, const std::string& name, Output* out, const RestoreOptions& o,
                     const Description& d)
        : src_(src),
          out_(out),
          h_(d.header),
          inFlight_(inFlightFor(o, name, h_.n, h_.k, h_.fullSlice)),
          codec_(h_.n, h_.k),
          pool_(workersFor(o)),
          reader_(codec_, o.decoder, pool_, WithoutRecord::DecodeErrors),
          lengthKnown_(h_.lengthKnown),
          layout_(h_.n, h_.k, h_.fullSlice, lengthKnown_ ? h_.length : kMaxStreamLength, true, 0, h_.version),
          progress_(o.progress, out ? "decoding" : "verifying", lengthKnown_ ? h_.length : 0) {
        report_.n = h_.n;
        report_.k = h_.k;
        report_.slice = h_.fullSlice;
        report_.recordsDamaged = d.recordsDamaged;
        report_.notes = d.notes;
        place_.store = place_.data = &src_;
    }

    RestoreReport run() {
        for (uint64_t g = 0; !lengthKnown_ || g < layout_.regionCount(); ++g) {
            if (endsBefore(g)) break;
            std::vector<uint8_t>& buf = bufs_[window_ ? 0 : g % inFlight_];
            if (writing_.valid() && (inFlight_ == 1 || (window_ && writingBuffer_))) writing_.get();
            const RegionResult r = read(g, buf);
            if (writing_.valid()) writing_.get();
            if (!lengthKnown_ && !learnLength(g, r)) break;
            account(r);
            write(r, buf, keepAfter(g));
            progress_.update(r.region.dataOffset + r.region.dataBytes);
        }
        if (writing_.valid()) writing_.get();
        progress_.finish();
        report_.length = lengthKnown_ ? layout_.length() : report_.length;
        weighDataHash();
        noteTheEnd();
        return std::move(report_);
    }

private:
    // A container that ends before region g (cut short, or a header's length that no bytes
    // back): the rest of the data is lost, and nothing more is looked for.
    bool endsBefore(uint64_t g) {
        if (!src_.sizeKnown() || static_cast<int64_t>(layout_.regionStart(g)) + place_.storeShift <=
                                     static_cast<int64_t>(src_.size() + kMaxSlice))
            return false;
        const uint64_t first = layout_.region(g).dataOffset;
        report_.notes.push_back("the container ends before region " + std::to_string(g));
        addBad(report_.bad, "", first, lengthKnown_ ? layout_.length() - first : 1);
        report_.length = lengthKnown_ ? layout_.length() : first;
        return true;
    }

    // A stream of unknown length read through its last region: that region's records lie
    // where the length the stream's end gives puts them, not where a full region's would.
    RegionResult read(uint64_t g, std::vector<uint8_t>& buf) {
        const Region expected = layout_.region(g);
        place_.segments = {{expected.dataOffset, expected.dataBytes, layout_.dataStart(g), place_.storeShift}};
        readLayout_ = lengthKnown_ ? std::nullopt : layoutEndingHere(src_, layout_, g, place_.storeShift);
        return reader_.read(readLayout_ ? *readLayout_ : layout_, g, place_, buf);
    }

    // A stream of unknown length: its last region's record gives the length, and with it the
    // layout. False when the record is lost, and with it where the stream ends.
    bool learnLength(uint64_t g, const RegionResult& r) {
        if (!r.recordFound) {
            const uint64_t first = layout_.region(g).dataOffset;
            report_.notes.push_back("the record of region " + std::to_string(g) +
                                    " is lost, and with it where the stream ends");
            addBad(report_.bad, "", first, 1);
            report_.length = first;
            return false;
        }
        if (!r.record.last) return true;
        lengthKnown_ = true;
        const Layout exact(h_.n, h_.k, h_.fullSlice, r.record.length, true, 0, h_.version);
        const Layout& readLayout = readLayout_ ? *readLayout_ : layout_;
        // The shift was measured against the full region's geometry.
        place_.storeShift += static_cast<int64_t>(readLayout.recordStart(g, 0)) -
                             static_cast<int64_t>(exact.recordStart(g, 0));
        layout_ = exact;
        return true;
    }

    // The region's counts, its data slices' damage and the ranges not restored.
    void account(const RegionResult& r) {
        const Region& reg = r.region;
        tally(report_, hashes_, r, h_.k);
        for (int i = 0; i < h_.k; ++i) {
            const uint64_t first = reg.dataOffset + static_cast<uint64_t>(i) * reg.slice;
            const SliceState st = r.state[static_cast<size_t>(i)];
            if (st == SliceState::Unchecked) addBad(unchecked_, "", first, reg.storedBytes(i));
            for (const ByteRange& b : r.unrestored[static_cast<size_t>(i)])
                addBad(report_.bad, "", first + b.first, b.count);
            addDamage(report_.damage, "", first, reg.storedBytes(i), reg.index, st);
        }
    }

    // The region's data, written while the next region is read: from the stream's window
    // where every data slice was found there intact, which spares a stream's restore the
    // second region buffer (the next region is read into the same one); else from buf. The
    // window's bytes go as they are written.
    void write(const RegionResult& r, std::vector<uint8_t>& buf, uint64_t keep) {
        writingBuffer_ = false;
        if (out_ == nullptr) {
            src_.release(keep);
            return;
        }
        Output* out = out_;
        const uint32_t bytes = r.region.dataBytes;
        const int64_t at = shifted(place_.segments.front().curStart, place_.segments.front().shift);
        if (window_ && at >= 0 && intactInPlace(r) && src_.held(static_cast<uint64_t>(at), bytes, spans_)) {
            src_.release(std::min(keep, static_cast<uint64_t>(at)));
            writing_ = std::async(std::launch::async, [this, out, keep, at] {
                uint64_t done = static_cast<uint64_t>(at);
                for (const ByteSource::Span& p : spans_) {
                    out->write(p.first, p.second);
                    done += p.second;
                    src_.release(std::min(keep, done));
                }
                src_.release(keep);
            });
            return;
        }
        src_.release(keep);
        writingBuffer_ = true;
        writing_ = std::async(std::launch::async, [out, &buf, bytes] { out->write(buf.data(), bytes); });
    }

    // Every data slice found with its hash where it was expected.
    bool intactInPlace(const RegionResult& r) const {
        if (!r.recordFound) return false;
        for (int i = 0; i < h_.k; ++i)
            if (r.state[static_cast<size_t>(i)] != SliceState::InPlace) return false;
        return true;
    }

    // A stream keeps only what the next region's searches can still reach after region g:
    // from its expected start, shifted as far as a record found moved can shift it, less
    // the margin (and the data being written from its window until it is written).
    uint64_t keepAfter(uint64_t g) const {
        const int64_t next = static_cast<int64_t>(layout_.regionStart(g) + layout_.regionBytes(g)) +
                             place_.storeShift - 2 * static_cast<int64_t>(kSearchMargin);
        return next > 0 ? static_cast<uint64_t>(next) : 0;
    }

    static int64_t shifted(uint64_t at, int64_t shift) { return static_cast<int64_t>(at) + shift; }

    // Data from other containers makes all of it suspect; the data of regions whose record is
    // lost is bad unless the data hash shows it exact.
    void weighDataHash() {
        const HashVerdict verdict = checkDataHash(report_, h_, hashes_, layout_.regionCount());
        if (report_.dataHashWrong) {
            report_.bad.clear();
            addBad(report_.bad, "", 0, report_.length);
        } else if (verdict != HashVerdict::Matches) {
            report_.bad.insert(report_.bad.end(), unchecked_.begin(), unchecked_.end());
            sortBad(report_.bad, {""});
        }
        countBadBytes(report_);
    }

    // Where the trailer should end, and what lies after it.
    void noteTheEnd() {
        if (!lengthKnown_ || !src_.sizeKnown()) return;
        const int64_t end = static_cast<int64_t>(layout_.totalBytes()) + place_.storeShift;
        const int64_t size = static_cast<int64_t>(src_.size());
        if (size > end)
            report_.notes.push_back(std::to_string(size - end) + " bytes after the trailer were ignored");
        else if (size < end)
            report_.notes.push_back("the container is " + std::to_string(end - size) + " bytes shorter than its layout");
    }

    ByteSource& src_;
    Output* out_;
    const HeaderRecord& h_;
    RestoreReport report_;
    const unsigned inFlight_;
    RegionCodec codec_;
    WorkerPool pool_;
    RegionReader reader_;
    bool lengthKnown_;
    Layout layout_;
    std::optional<Layout> readLayout_;  // the last region's layout, for a stream of unknown length
    Placement place_;
    // A stream's restore reads every region into bufs_[0]; a file's alternates between the two.
    const bool window_ = src_.holdsWindow();
    std::vector<uint8_t> bufs_[2];
    std::future<void> writing_;
    bool writingBuffer_ = false;           // the write under way is from a region buffer
    std::vector<ByteSource::Span> spans_;  // else the window's pieces it writes
    DataHasher hashes_;
    std::vector<BadRange> unchecked_;  // the data of regions whose record is lost
    Progress progress_;
};

}  // namespace

RestoreReport restoreContainer(ByteSource& source, const std::string& name, Output* out,
                               const RestoreOptions& o) {
    const Description d = describe(source, name);
    if (d.header.recoveryFile)
        throw ToolError(name + " is a recovery file, not a container: use 'ruxrs verify' or "
                               "'ruxrs repair' on it");
    return ContainerRestore(source, name, out, o, d).run();
}

}  // namespace ruxrs
