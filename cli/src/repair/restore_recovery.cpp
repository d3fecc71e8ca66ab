// Verify and repair of a recovery file: its set record, the files it protects found (under their
// names or by their content), their regions checked, and the damaged files rewritten.
#include "repair/restore.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>

#include "repair/byte_source.h"
#include "repair/file_search.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "format/format.h"
#include "platform/progress.h"
#include "format/records.h"
#include "coding/region_codec.h"
#include "repair/region_reader.h"
#include "repair/restore_parts.h"
#include "repair/volume_source.h"
#include "platform/worker_pool.h"

namespace ruxrs {

namespace {

// The set record from its copies where the layout puts them, each symbol taken from
// whichever copy vouches for it (each codeword from one copy alone where that fails).
Decoded<SetRecord> setFromCopies(ByteSource& src, const Layout& layout, uint32_t payload) {
    const size_t bytes = static_cast<size_t>(layout.setRecordBytes());
    std::vector<std::vector<uint8_t>> copies;
    CopyList list;
    for (int c = 0; c < layout.setCopies(); ++c) {
        std::vector<uint8_t> b(bytes);
        b.resize(src.readAt(b.data(), bytes, layout.setRecordStart(c)));
        b.resize(bytes, 0);
        copies.push_back(std::move(b));
    }
    for (const std::vector<uint8_t>& b : copies) list.push_back(b.data());
    return decodeSetRecord(list, payload, layout.version());
}

// A copy of the set record found by its magic in [from, from + count).
Decoded<SetRecord> scanForSet(ByteSource& src, uint64_t from, uint64_t count, uint32_t payload, const Layout& layout) {
    const size_t bytes = static_cast<size_t>(layout.setRecordBytes());
    Decoded<SetRecord> d;
    std::vector<uint8_t> w(static_cast<size_t>(count) + bytes);
    w.resize(src.readAt(w.data(), w.size(), from));
    for (size_t at = 0; at + bytes <= w.size() && d.outcome != RecordOutcome::Ok; ++at)
        if (std::memcmp(w.data() + at, kSetMagic.data(), kSetMagic.size()) == 0)
            d = decodeSetRecord(w.data() + at, nullptr, payload, layout.version());
    return d;
}

// The set record, from whichever copy can be repaired, found by its magic if need be.
SetRecord readSet(ByteSource& src, const Layout& layout, uint32_t payload, const std::string& name,
                  RestoreReport& report) {
    const size_t bytes = static_cast<size_t>(layout.setRecordBytes());
    Decoded<SetRecord> d = setFromCopies(src, layout, payload);
    if (d.outcome != RecordOutcome::Ok) {
        // Moved: copies near the start, the middle and the end.
        const uint64_t size = src.size();
        const uint64_t middle = layout.setRecordStart(layout.setCopies() / 2);
        for (uint64_t from : {uint64_t{0}, middle > kRecordScan / 2 ? middle - kRecordScan / 2 : 0,
                              size > kRecordScan + bytes ? size - kRecordScan - bytes : 0}) {
            d = scanForSet(src, from, kRecordScan, payload, layout);
            if (d.outcome == RecordOutcome::Ok) break;
        }
        if (d.outcome != RecordOutcome::Ok)
            throw ToolError(name + ": the list of files is damaged beyond repair" +
                            (d.problem.empty() ? std::string() : ": " + d.problem));
        ++report.recordsDamaged;
    } else if (d.corrected > 0) {
        ++report.recordsDamaged;
    }
    if (d.record.totalLength() != layout.length())
        throw ToolError(name + ": the list of files does not add up to the protected length");
    return d.record;
}

// The regions of a recovery file read against the files as they are now; sink gets each
// region's restored data. Regions past the recovery file's end give their data unchecked.
// Returns the data offset where the protection stopped: the data's length, or less when
// the recovery file ends before a region.
template <typename Sink>
uint64_t readRegions(const HeaderRecord& h, const Layout& layout, ByteSource& store, ConcatSource& data,
                 const SetRecord& set, const RestoreOptions& o, RestoreReport& report,
                 DataHasher& hashes, const char* label, Sink&& sink) {
    // The limit was checked with the recovery file's header (checkRecoveryFile).
    const unsigned inFlight = std::max(1u, restoreRegionsInFlight(o.memoryLimit, h.n, h.fullSlice));
    RegionCodec codec(h.n, h.k);
    WorkerPool pool(workersFor(o));
    RegionReader reader(codec, o.decoder, pool, WithoutRecord::KeepAsRead);
    Placement place;
    place.store = &store;
    place.data = &data;
    uint64_t orig = 0;
    for (size_t f = 0; f < set.files.size(); ++f) {
        place.segments.push_back({orig, set.files[f].length, data.start(f), 0});
        orig += set.files[f].length;
    }
    // The sink takes a region on another thread while the next one is read.
    std::vector<uint8_t> bufs[2];
    std::future<void> pending;
    Progress progress(o.progress, label, layout.length());
    uint64_t reached = layout.length();
    for (uint64_t g = 0; g < layout.regionCount(); ++g) {
        const bool gone = static_cast<int64_t>(layout.regionStart(g)) + place.storeShift >
                          static_cast<int64_t>(store.size() + kMaxSlice);
        if (gone) reached = std::min(reached, layout.region(g).dataOffset);
        std::vector<uint8_t>& buf = bufs[g % inFlight];
        if (inFlight == 1 && pending.valid()) pending.get();
        RegionResult r = gone ? reader.readUnprotected(layout, g, place, buf) : reader.read(layout, g, place, buf);
        tally(report, hashes, r, h.k);
        if (pending.valid()) pending.get();
        pending = std::async(std::launch::async,
                             [&sink, &buf, result = std::move(r)] { sink(result, buf); });
        progress.update(layout.region(g).dataOffset + layout.region(g).dataBytes);
    }
    if (pending.valid()) pending.get();
    progress.finish();
    return reached;
}

// Calls f(file, offsetInFile, offsetInRegionData, count) for the parts of [x, x + len) of
// the data that lie in each file.
template <typename F>
void forFilesOf(const std::vector<uint64_t>& starts, const SetRecord& set, uint64_t x, uint64_t len, F&& f) {
    for (size_t i = 0; i < set.files.size(); ++i) {
        const uint64_t a = std::max(x, starts[i]);
        const uint64_t b = std::min(x + len, starts[i] + set.files[i].length);
        if (a < b) f(i, a - starts[i], a - x, b - a);
    }
}

}  // namespace

namespace {

// What checking a recovery file against its files found, kept for the repair that follows.
struct RecoveryCheck {
    std::unique_ptr<Input> input;
    std::unique_ptr<ByteSource> store;  // the recovery file, or its volumes merged
    std::vector<std::unique_ptr<Input>> volumeInputs;  // a split one's other volumes
    std::vector<std::unique_ptr<ByteSource>> volumeSources;  // each volume, null where missing
    const VolumeSource* merged = nullptr;  // the store, when it is the volumes merged
    HeaderRecord header;
    std::optional<Layout> layout;
    SetRecord set;
    std::vector<std::string> paths;      // the files' own paths, which repairs write
    std::vector<std::string> readPaths;  // where their data is read: a copy found elsewhere
    std::vector<std::string> foundAs;    // of such a copy, as reported; "" for none
    std::vector<uint64_t> starts;  // of each file in the data
    std::unique_ptr<ConcatSource> data;
    RestoreReport report;
    std::vector<char> fileBad;  // some of the file cannot be restored exactly
    std::vector<BadRange> unchecked;  // data of regions whose record is lost, by file
    bool uncheckedExact = false;      // which the data hash showed exact
    std::unique_ptr<FileProbes> probes;  // the slices each file is recognised by
    RestoreReport described;             // the report as the recovery file alone gives it
    // A repair: each damaged file written beside it as its regions are checked, from the
    // first region where it is found damaged on (the bytes before it, intact where they lie,
    // copied as they are), so that the data is read once.
    bool repairing = false;
    enum class Rewrite : uint8_t { None, Writing, Dropped };
    std::vector<Rewrite> rewrite;                // per file
    std::vector<std::unique_ptr<Output>> outs;  // the files being written
    std::vector<char> wrong;  // a byte written that its checks did not show exact
};

// Whether the volume at path of the split described by h is one of it, and when not why;
// headerLost: it has no header, trailer or header copy left at all.
std::string volumeProblem(const std::string& path, const HeaderRecord& h, int index, std::unique_ptr<Input>& in,
                          std::unique_ptr<ByteSource>& src, bool& headerLost) {
    try {
        in = std::make_unique<Input>(path);
        if (!in->isRegularFile()) return "not a regular file";
        src = openSource(*in);
        const HeaderRecord v = describe(*src, in->name()).header;
        if (v.volumes != h.volumes || v.volume != index)
            return "not volume " + std::to_string(index + 1) + " of " + std::to_string(h.volumes);
        HeaderRecord same = v;
        same.kind = h.kind;
        same.volume = h.volume;
        if (!(same == h)) return "a volume of another recovery set (another data hash or code)";
    } catch (const HeaderLost& e) {
        headerLost = true;
        return e.what();
    } catch (const ToolError& e) {
        return e.what();
    }
    return {};
}

// Volume v of the split, looked for beside the one named by the name the split gives it.
// One there with its header and every copy of it lost is still read for its parity slices,
// at the offsets the set's layout gives volume v: each is checked by its hash and sector
// checks from the records of the volumes that describe the set, never by its own.
RestoreReport::VolumeState openOtherVolume(RecoveryCheck& c, const std::string& base, int v) {
    const HeaderRecord& h = c.header;
    RestoreReport::VolumeState state;
    state.index = v;
    const std::string path = volumeName(base, v, h.volumes);
    state.name = displayName(path);
    state.path = path;
    if (!fileExists(path)) return state;
    std::unique_ptr<Input> in;
    std::unique_ptr<ByteSource> src;
    state.problem = volumeProblem(path, h, v, in, src, state.headerLost);
    // Without its header, only a file that reaches where its first parity slice lies.
    const Layout own = c.layout->volume(v);
    state.headerLost = state.headerLost && src != nullptr && own.regionCount() > 0 &&
                       src->size() > own.paritySliceStart(0, v);
    state.present = state.problem.empty() || state.headerLost;
    if (!state.present) return state;
    if (state.headerLost) {
        state.problem.clear();
        c.report.recordsDamaged += 2;
        c.report.notes.push_back(std::string("the header, the trailer and every header copy of ")
                                     .append(state.name)
                                     .append(" were lost; its parity slices were read where the set places them, "
                                             "each checked by the records of the other volumes"));
    }
    c.volumeSources[static_cast<size_t>(v)] = std::move(src);
    c.volumeInputs.push_back(std::move(in));
    return state;
}

// A split recovery file: its other volumes looked for beside the one named, by their names,
// each checked to be of the same set, and all read as one recovery file.
void mergeVolumes(RecoveryCheck& c, const std::string& recovery) {
    const HeaderRecord& h = c.header;
    const std::string base = volumeBase(recovery, h.volume, h.volumes);
    c.volumeSources.resize(static_cast<size_t>(h.volumes));
    for (int v = 0; v < h.volumes; ++v) {
        RestoreReport::VolumeState state;
        state.index = v;
        if (v == h.volume) {
            state.name = c.input->name();
            state.path = recovery;
            state.present = true;
        } else if (base.empty()) {
            state.problem = "not looked for: the volume named is not named as its split names it";
        } else {
            state = openOtherVolume(c, base, v);
        }
        c.report.volumes.push_back(state);
    }
    std::vector<ByteSource*> sources;
    for (size_t v = 0; v < c.volumeSources.size(); ++v)
        sources.push_back(static_cast<int>(v) == h.volume ? c.store.get() : c.volumeSources[v].get());
    c.volumeSources[static_cast<size_t>(h.volume)] = std::move(c.store);
    auto merged = std::make_unique<VolumeSource>(*c.layout, sources, h.volume);
    for (const RestoreReport::VolumeState& state : c.report.volumes)
        if (state.headerLost) merged->parityOnly(state.index);
    c.merged = merged.get();
    c.store = std::move(merged);
}

void describeRecoveryFile(RecoveryCheck& c, const std::string& recovery) {
    c.input = std::make_unique<Input>(recovery);
    const Input& rin = *c.input;
    if (!rin.isRegularFile()) throw ToolError(rin.name() + ": a recovery file must be a regular file");
    c.store = openSource(*c.input);
    const Description d = describeVolume(*c.store, recovery, rin.name());
    const HeaderRecord& h = c.header = d.header;
    if (!h.recoveryFile)
        throw ToolError(rin.name() + " is a container, not a recovery file: use 'ruxrs decode' to "
                                     "restore its file");
    if (!h.lengthKnown) throw ToolError(rin.name() + ": the recorded length is lost");
    RestoreReport& report = c.report;
    report.recoveryFile = true;
    report.n = h.n;
    report.k = h.k;
    report.slice = h.fullSlice;
    report.length = h.length;
    report.recordsDamaged = d.recordsDamaged;
    report.notes = d.notes;
    c.layout.emplace(h.n, h.k, h.fullSlice, h.length, false, h.setPayload, h.version,
                     VolumeShare{h.volumes, kAllVolumes},
                     h.middleCopies ? RecordSpread::AlsoMiddle : RecordSpread::RegionEnds);
    if (c.layout->share().split()) mergeVolumes(c, recovery);
    c.set = readSet(*c.store, *c.layout, h.setPayload, rin.name(), report);
    c.described = report;
}

// The files of the set as they are now, beside the recovery file.
void findFiles(RecoveryCheck& c, const std::string& recovery) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::absolute(fsPath(recovery)).parent_path();
    uint64_t orig = 0;
    for (const SetFile& f : c.set.files) {
        const std::string problem = unsafeNameProblem(f.name);
        if (!problem.empty())
            throw ToolError(c.input->name() + ": refusing the file name '" + f.name + "': " + problem);
        c.paths.push_back(utf8Of(dir / fsPath(f.name)));
        c.starts.push_back(orig);
        orig += f.length;
    }
    c.foundAs.resize(c.paths.size());
    if (c.readPaths.empty()) c.readPaths = c.paths;
    c.data = std::make_unique<ConcatSource>(c.readPaths);
    for (size_t f = 0; f < c.set.files.size(); ++f) {
        RestoreReport::FileState st;
        st.name = c.set.files[f].name;
        st.path = c.paths[f];
        st.length = c.set.files[f].length;
        st.foundAs = c.foundAs[f];
        st.present = st.foundAs.empty() ? c.data->present(f) : fileExists(c.paths[f]);
        st.lengthNow = c.data->length(f);
        st.damaged = !st.present || st.lengthNow != st.length || !st.foundAs.empty();
        c.report.files.push_back(st);
    }
    c.fileBad.assign(c.set.files.size(), 0);
    // A recovery file copied or renamed from another file's: its name no longer says which.
    // A volume: the name it was named after (none when renamed).
    const HeaderRecord& h = c.header;
    const std::string named = c.layout->share().split() ? volumeBase(recovery, h.volume, h.volumes) : recovery;
    const fs::path own = fsPath(named).filename();
    if (c.set.files.size() == 1 && !named.empty() && own.extension() == ".rux" &&
        utf8Of(own.stem()) != utf8Of(fsPath(c.set.files[0].name).filename()))
        c.report.notes.push_back("this recovery file protects '" + c.set.files[0].name + "', not '" +
                                 utf8Of(own.stem()) + "' as its name suggests");
}

void markUnrestored(RecoveryCheck& c, uint64_t x, uint64_t len) {
    forFilesOf(c.starts, c.set, x, len, [&](size_t f, uint64_t at, uint64_t, uint64_t count) {
        c.report.files[f].damaged = true;
        c.fileBad[f] = 1;
        addBad(c.report.bad, c.set.files[f].name, at, count);
    });
}

// The data no record checks, and the data hash did not show exact: not restored.
void markUncheckedUnrestored(RecoveryCheck& c) {
    std::vector<std::string> order;
    for (size_t f = 0; f < c.set.files.size(); ++f) {
        order.push_back(c.set.files[f].name);
        for (const BadRange& b : c.unchecked)
            if (b.file == order.back()) c.fileBad[f] = c.report.files[f].damaged = true;
    }
    c.report.bad.insert(c.report.bad.end(), c.unchecked.begin(), c.unchecked.end());
    sortBad(c.report.bad, order);
}

// Errors while the repaired files are written, before any is put in place.
[[noreturn]] void nothingReplaced(const ToolError& e) {
    throw ToolError(std::string(e.what()) + "; nothing was replaced: the files are unchanged", e.exitStatus());
}

// File f's output, opened beside it with the bytes [0, before) copied from where the file is
// read: every region before the one that found it damaged found those bytes intact there.
Output& rewriteOf(RecoveryCheck& c, size_t f, uint64_t before) {
    if (c.outs[f]) return *c.outs[f];
    OutputOptions oo;
    oo.force = true;  // the damaged file is kept as a backup
    oo.size = c.set.files[f].length;
    c.outs[f] = std::make_unique<Output>(c.paths[f], nullptr, oo);
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(before, uint64_t{1} << 20)));
    for (uint64_t at = 0; at < before; at += piece.size()) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), before - at));
        if (at + want > c.data->length(f) || c.data->readAt(piece.data(), want, c.data->start(f) + at) != want) {
            c.wrong[f] = 1;  // gone since it was read: the file is not replaced
            break;
        }
        c.outs[f]->writeAt(piece.data(), want, at);
    }
    return *c.outs[f];
}

// The region's data written into the files found damaged so far that can still be restored.
void writeRegion(RecoveryCheck& c, const RegionResult& r, const std::vector<uint8_t>& buf) {
    using Rewrite = RecoveryCheck::Rewrite;
    const Region& reg = r.region;
    try {
        for (int i = 0; i < c.header.k; ++i) {
            const SliceState st = r.state[static_cast<size_t>(i)];
            const uint64_t x = reg.dataOffset + static_cast<uint64_t>(i) * reg.slice;
            forFilesOf(c.starts, c.set, x, reg.storedBytes(i), [&](size_t f, uint64_t at, uint64_t within, uint64_t count) {
                if (c.rewrite[f] == Rewrite::Dropped) return;
                if (c.fileBad[f] != 0 || c.wrong[f] != 0) {
                    c.rewrite[f] = Rewrite::Dropped;
                    c.outs[f].reset();
                    return;
                }
                if (!c.report.files[f].damaged) return;
                c.rewrite[f] = Rewrite::Writing;
                Output& out = rewriteOf(c, f, at);
                // Kept as read where no record checks it: the data hash tells at the end.
                if (!restored(st) && st != SliceState::Unchecked) c.wrong[f] = 1;
                out.writeAt(buf.data() + static_cast<size_t>(i) * reg.slice + within, static_cast<size_t>(count), at);
            });
        }
    } catch (const ToolError& e) {
        nothingReplaced(e);
    }
}

// Every region read against the files; a repair writes the damaged ones beside them.
void checkRegions(RecoveryCheck& c, const RestoreOptions& o) {
    const int k = c.header.k;
    RestoreReport& report = c.report;
    DataHasher hashes;
    std::vector<uint64_t> lengths;
    for (const SetFile& f : c.set.files) lengths.push_back(f.length);
    c.probes = std::make_unique<FileProbes>(*c.layout, c.starts, lengths);
    c.rewrite.assign(c.set.files.size(), RecoveryCheck::Rewrite::None);
    c.outs.clear();
    c.outs.resize(c.set.files.size());
    c.wrong.assign(c.set.files.size(), 0);
    const uint64_t reached = readRegions(
        c.header, *c.layout, *c.store, *c.data, c.set, o, report, hashes, c.repairing ? "repairing" : "verifying",
        [&](const RegionResult& r, const std::vector<uint8_t>& buf) {
            c.probes->note(r);
            const Region& reg = r.region;
            for (int i = 0; i < k; ++i) {
                const SliceState st = r.state[static_cast<size_t>(i)];
                const uint64_t x = reg.dataOffset + static_cast<uint64_t>(i) * reg.slice;
                forFilesOf(c.starts, c.set, x, reg.storedBytes(i),
                           [&](size_t f, uint64_t at, uint64_t, uint64_t count) {
                               RestoreReport::FileState& file = report.files[f];
                               ++file.slices;
                               if (st == SliceState::InPlace || st == SliceState::Moved) ++file.slicesFound;
                               if (st != SliceState::InPlace && st != SliceState::Unchecked) file.damaged = true;
                               addDamage(report.damage, file.name, at, count, reg.index, st);
                           });
                if (st == SliceState::Unchecked)
                    forFilesOf(c.starts, c.set, x, reg.storedBytes(i), [&](size_t f, uint64_t at, uint64_t, uint64_t count) {
                        addBad(c.unchecked, c.set.files[f].name, at, count);
                    });
                for (const ByteRange& b : r.unrestored[static_cast<size_t>(i)])
                    markUnrestored(c, x + b.first, b.count);
            }
            if (c.repairing) writeRegion(c, r, buf);
        });
    const uint64_t length = c.layout->length();
    if (reached < length)
        report.notes.push_back("the recovery file ends before the protection of byte " +
                               std::to_string(reached) + " of the data");
    if (c.merged != nullptr && c.merged->mended()) {
        ++report.recordsDamaged;
        report.notes.push_back("records damaged in " + c.input->name() + " were read from the other volumes");
    }
    const HashVerdict verdict = checkDataHash(report, c.header, hashes, c.layout->regionCount());
    c.uncheckedExact = verdict == HashVerdict::Matches;
    if (report.dataHashWrong) {
        report.bad.clear();
        markUnrestored(c, 0, length);
    } else if (!c.uncheckedExact) {
        markUncheckedUnrestored(c);
    }
}

// A file of another length that matches almost none of its recorded slices, and cannot be
// restored, is another file under the recorded name rather than a damaged copy of it: it is
// reported as such, not as ranges, and left alone. (One that can be restored is, its bytes
// kept as the backup.)
void findOtherFiles(RecoveryCheck& c) {
    RestoreReport& report = c.report;
    for (size_t i = 0; i < report.files.size(); ++i) {
        RestoreReport::FileState& f = report.files[i];
        f.another = f.present && f.lengthNow != f.length && f.lengthNow > 0 && f.slices > 0 &&
                    f.slicesFound * 50 < f.slices && c.fileBad[i] != 0;
        if (!f.another) continue;
        report.bad.erase(std::remove_if(report.bad.begin(), report.bad.end(),
                                        [&](const BadRange& b) { return b.file == f.name; }),
                         report.bad.end());
        report.damage.erase(std::remove_if(report.damage.begin(), report.damage.end(),
                                           [&](const DamagedRange& b) { return b.file == f.name; }),
                            report.damage.end());
    }
    countBadBytes(report);
}

// Whether file f is to be looked for elsewhere: missing under its name, or holding almost
// none of its slices there.
bool sought(const RecoveryCheck& c, size_t f) {
    const RestoreReport::FileState& st = c.report.files[f];
    return st.length > 0 && st.foundAs.empty() &&
           (!st.present || st.another || (st.slices > 0 && 2 * st.slicesFound < st.slices));
}

// Where the sought files are looked for: the files named after the recovery file, the
// set's files that do not hold their own, and, when a file is missing, the files of the
// set's directories; neither the recovery file nor a file that holds its own.
std::vector<std::string> candidatesFor(const RecoveryCheck& c, const std::string& recovery, const RestoreOptions& o,
                                       bool anyMissing) {
    CandidateSources from;
    from.extra = o.extraFiles;
    from.exclude.push_back(recovery);
    for (size_t f = 0; f < c.paths.size(); ++f) {
        if (!sought(c, f)) from.exclude.push_back(c.paths[f]);
        else if (c.report.files[f].present) from.setFiles.push_back(c.paths[f]);
        const std::string d = utf8Of(fsPath(c.paths[f]).parent_path());
        if (anyMissing && std::find(from.directories.begin(), from.directories.end(), d) == from.directories.end())
            from.directories.push_back(d);
    }
    return candidateFiles(from);
}

// Looks for the sought files by their content; true when any was found, its copy then
// read in place of its name.
bool findMovedFiles(RecoveryCheck& c, const std::string& recovery, const RestoreOptions& o) {
    std::vector<size_t> which;
    std::vector<SoughtFile> wanted;
    bool anyMissing = false;
    for (size_t f = 0; f < c.set.files.size(); ++f)
        if (sought(c, f)) {
            which.push_back(f);
            wanted.push_back({c.starts[f], c.set.files[f].length, &c.probes->of(f)});
            anyMissing = anyMissing || !c.report.files[f].present;
        }
    if (which.empty()) return false;
    const std::vector<std::string> candidates = candidatesFor(c, recovery, o, anyMissing);
    const NeighbourReader around = [&c](uint8_t* dst, uint64_t x, size_t count) {
        std::fill(dst, dst + count, uint8_t{0});
        forFilesOf(c.starts, c.set, x, count, [&](size_t g, uint64_t at, uint64_t within, uint64_t n) {
            if (at < c.data->length(g))
                c.data->readAt(dst + within, static_cast<size_t>(std::min(n, c.data->length(g) - at)),
                               c.data->start(g) + at);
        });
    };
    const std::vector<int> chosen = findFilesByContent(wanted, candidates, around);
    std::error_code ec;
    const std::filesystem::path dir =
        std::filesystem::weakly_canonical(std::filesystem::absolute(fsPath(recovery)).parent_path(), ec);
    bool any = false;
    std::vector<std::string> readPaths = c.paths;
    std::vector<std::string> foundAs(c.paths.size());
    for (size_t i = 0; i < which.size(); ++i) {
        if (chosen[i] < 0) continue;
        const std::string& path = candidates[static_cast<size_t>(chosen[i])];
        // Found under its own name (sought because most of its regions' records are lost):
        // not moved.
        if (std::filesystem::equivalent(fsPath(path), fsPath(c.paths[which[i]]), ec)) continue;
        readPaths[which[i]] = path;
        foundAs[which[i]] = nameFrom(path, dir);
        any = true;
    }
    if (!any) return false;
    c.readPaths = std::move(readPaths);
    c.foundAs = std::move(foundAs);
    return true;
}

// The check again, the files found elsewhere read from where they were found.
void checkAgain(RecoveryCheck& c, const std::string& recovery, const RestoreOptions& o) {
    c.report = c.described;
    c.paths.clear();
    c.starts.clear();
    c.unchecked.clear();
    c.uncheckedExact = false;
    findFiles(c, recovery);
    checkRegions(c, o);
    findOtherFiles(c);
}

void checkRecoveryFile(RecoveryCheck& c, const std::string& recovery, const RestoreOptions& o) {
    describeRecoveryFile(c, recovery);
    inFlightFor(o, c.input->name(), c.header.n, c.header.k, c.header.fullSlice);
    findFiles(c, recovery);
    checkRegions(c, o);
    findOtherFiles(c);
    if (findMovedFiles(c, recovery, o)) checkAgain(c, recovery, o);
}

// Each damaged file that can be restored exactly, written beside it while its regions were
// checked (or now, when none of them is: an empty file), put in its place, the damaged one
// kept.
void commitRepairs(RecoveryCheck& c, const RestoreOptions& o) {
    const size_t files = c.set.files.size();
    RestoreReport& report = c.report;
    std::vector<std::unique_ptr<Output>>& outs = c.outs;
    for (size_t f = 0; f < files; ++f) {
        if (!report.files[f].damaged || c.fileBad[f] || report.files[f].another) {
            outs[f].reset();
            continue;
        }
        try {
            if (c.rewrite[f] == RecoveryCheck::Rewrite::None) rewriteOf(c, f, c.set.files[f].length);
        } catch (const ToolError& e) {
            nothingReplaced(e);
        }
    }
    const std::vector<char>& wrong = c.wrong;
    std::string done;
    for (size_t f = 0; f < files; ++f) {
        if (!outs[f] || wrong[f]) continue;
        RestoreReport::FileState& st = report.files[f];
        try {
            if (!fileExists(st.path)) outs[f]->commit();
            else if (o.keepBackup) st.backup = replaceKeepingBackup(st.path, *outs[f]);
            else st.backup = replaceDiscarding(st.path, *outs[f]);
        } catch (const ToolError& e) {
            throw ToolError(std::string(e.what()) + "; " + displayName(st.path) +
                                " and the files after it are as they were" +
                                (done.empty() ? std::string() : " (repaired before it:" + done + ")"),
                            e.exitStatus());
        }
        st.repaired = true;
        done += ' ';
        done += displayName(st.path);
    }
}

}  // namespace

std::string recoveryFileOrVolume(const std::string& path) {
    namespace fs = std::filesystem;
    if (fileExists(path)) return path;
    if (const std::string other = otherVolumeBeside(path); !other.empty()) return other;
    const fs::path dir = fsPath(path).parent_path();
    std::error_code ec;
    fs::directory_iterator entries(dir.empty() ? fs::path(".") : dir, ec);
    if (ec) return path;
    std::string first;
    int firstIndex = 0;
    for (const fs::directory_entry& e : entries) {
        int index = 0, count = 0;
        const std::string name = utf8Of(e.path().filename());
        if (!isVolumeName(path, name, index, count) || (!first.empty() && index >= firstIndex)) continue;
        first = dir.empty() ? name : utf8Of(dir / e.path().filename());
        firstIndex = index;
    }
    return first.empty() ? path : first;
}

RestoreReport verifyRecoveryFile(const std::string& recovery, const RestoreOptions& o) {
    const auto c = std::make_unique<RecoveryCheck>();
    checkRecoveryFile(*c, recovery, o);
    return std::move(c->report);
}

RestoreReport repairRecoveryFile(const std::string& recovery, const RestoreOptions& o) {
    const auto c = std::make_unique<RecoveryCheck>();
    c->repairing = true;
    checkRecoveryFile(*c, recovery, o);
    commitRepairs(*c, o);
    return std::move(c->report);
}

}  // namespace ruxrs
