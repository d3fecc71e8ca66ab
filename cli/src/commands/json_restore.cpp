// The document of a verify, repair or decode, made from its RestoreReport: the counts and
// ranges the text report prints (every range here, none summed up), the outcome that sets
// the exit status, and the damage map.
#include "commands/json_report.h"
#include "commands/report.h"

namespace ruxrs {

namespace {

// The words written as "state" in the damage map. The switch names each state and has no default,
// so a compiler can warn when a new SliceState is left out; the empty string covers a value
// outside the enum.
const char* stateName(SliceState s) {
    switch (s) {
        case SliceState::InPlace: return "intact";
        case SliceState::Moved: return "moved";
        case SliceState::Rebuilt: return "rebuilt";
        case SliceState::Unrestored: return "not restored";
        case SliceState::Unchecked: return "unchecked";
    }
    return "";
}

// Ranges include both ends, hence the + 1: first 512 and last 1023 make 512 bytes. Ranges are
// matched to a file by exact name, and a file without one gets 0.
uint64_t unrestoredBytesOf(const RestoreReport& r, const std::string& file) {
    uint64_t bytes = 0;
    for (const BadRange& b : r.bad)
        if (b.file == file) bytes += b.last - b.first + 1;
    return bytes;
}

// A container has no per-file state to read, so its status comes from the outcome; a recovery
// file's entries come from r.files, with fileStatus judging each by itself. One file can therefore
// be "repaired" while the whole result is "not restored".
Json filesOf(const RestoreReport& r, Outcome o) {
    Json files = Json::array();
    if (!r.recoveryFile) {
        // A container holds one file, without a name: "" as in its ranges.
        const char* status = o == Outcome::NotRestored  ? "not restored"
                             : o == Outcome::Repairable ? "damaged"
                             : o == Outcome::Repaired   ? "repaired"
                                                        : "intact";
        files.push_back({{"name", ""}, {"length", r.length}, {"status", status},
                         {"unrestored_bytes", r.badBytes}});
        return files;
    }
    for (const RestoreReport::FileState& f : r.files) {
        // The three names start as null so that their keys exist in every entry, and setName is
        // then called for those that apply. length_now is null when the file is neither present
        // nor found under another name, which keeps a missing file apart from an empty one, whose
        // length is 0.
        Json j = {{"name", nullptr},
                  {"length", f.length},
                  {"length_now", f.present || !f.foundAs.empty() ? Json(f.lengthNow) : Json(nullptr)},
                  {"status", fileStatus(r, f)},
                  {"slices", f.slices},
                  {"slices_found", f.slicesFound},
                  {"unrestored_bytes", unrestoredBytesOf(r, f.name)},
                  {"backup", nullptr},
                  {"found_as", nullptr}};
        setName(j, "name", f.name);
        if (!f.foundAs.empty()) setName(j, "found_as", f.foundAs);
        if (!f.backup.empty()) setName(j, "backup", f.backup);
        files.push_back(j);
    }
    return files;
}

// "slices" is the full total, unchecked slices included, while the damage line of the text report
// subtracts them first. "unrestored_ranges" is the number of entries that unrestoredOf lists.
Json countsOf(const RestoreReport& r) {
    const SliceCounts& c = r.slices;
    return {{"slices", c.total},
            {"slices_damaged", c.damaged()},
            {"slices_moved", c.moved},
            {"slices_rebuilt", c.rebuilt},
            {"slices_unrestored", c.unrestored},
            {"slices_unchecked", c.unchecked},
            {"sectors_erased", c.sectorsErased},
            {"bytes_corrected", r.symbolsCorrected},
            {"bytes_changed_unchecked", r.symbolsUnchecked},
            {"records_damaged", r.recordsDamaged},
            {"regions_without_record", r.regionsWithoutRecord},
            {"data_hash_wrong", r.dataHashWrong},
            {"unrestored_bytes", r.badBytes},
            {"unrestored_ranges", r.bad.size()}};
}

Json unrestoredOf(const RestoreReport& r) {
    Json ranges = Json::array();
    for (const BadRange& b : r.bad) {
        Json j = {{"file", nullptr}, {"first", b.first}, {"last", b.last}, {"bytes", b.last - b.first + 1}};
        setName(j, "file", b.file);
        ranges.push_back(j);
    }
    return ranges;
}

// Data and parity slices share this shape. The three arguments have one type, so a swapped pair
// would compile and mislabel the counts.
Json sliceStates(uint64_t moved, uint64_t rebuilt, uint64_t unrestored) {
    return {{"moved", moved}, {"rebuilt", rebuilt}, {"not_restored", unrestored}};
}

// Where the damage lies, file by file, and what each damaged region spent on it.
Json damageMapOf(const RestoreReport& r) {
    Json files = Json::array();
    for (const DamagedRange& d : r.damage) {
        // A new entry starts when the file differs from that of the last entry, so r.damage has to
        // keep a file's ranges together: the order A, B, A would list A twice. The empty test
        // comes first because back() needs an element.
        if (files.empty() || files.back()["name"] != Json(d.file)) {
            Json f = {{"name", nullptr}, {"ranges", Json::array()}};
            setName(f, "name", d.file);
            files.push_back(f);
        }
        files.back()["ranges"].push_back({{"first", d.first},
                                          {"last", d.last},
                                          {"bytes", d.last - d.first + 1},
                                          {"region", d.region},
                                          {"state", stateName(d.state)}});
    }
    Json regions = Json::array();
    // The parity slices of one region: RS(255,223) has 32. It is unsigned to compare with
    // parityUsed below.
    const uint64_t parity = static_cast<uint64_t>(r.n - r.k);
    for (const RegionDamage& g : r.regionDamage) {
        // Without its record a region reports parity_used as null and within_reach as false. With
        // one, using all the parity is still within reach: 32 of 32 is true, 33 is false.
        regions.push_back(
            {{"index", g.index},
             {"data_first", g.dataOffset},
             {"data_bytes", g.dataBytes},
             {"record", !g.recordFound ? "lost" : g.recordRepaired ? "repaired" : "intact"},
             {"data_slices", sliceStates(g.dataMoved, g.dataRebuilt, g.dataUnrestored)},
             {"parity_slices", sliceStates(g.parityMoved, g.parityRebuilt, g.parityUnrestored)},
             {"slices_unchecked", g.unchecked},
             {"sectors_erased", g.sectorsErased},
             {"parity_used", g.recordFound ? Json(g.parityUsed) : Json(nullptr)},
             {"parity_available", parity},
             {"within_reach", g.recordFound && g.parityUsed <= parity},
             {"bytes_corrected", g.symbolsCorrected}});
    }
    return {{"files", files}, {"regions", regions}};
}

// A split recovery file's volumes, in order; empty when it is not split.
Json volumesOf(const RestoreReport& r) {
    Json volumes = Json::array();
    for (const RestoreReport::VolumeState& v : r.volumes) {
        // The index is stored from 0 and written from 1, as in the text report. The message is
        // empty for a volume that was found.
        Json j = {{"index", v.index + 1}, {"name", nullptr}, {"status", volumeStatus(v)},
                  {"problem", v.problem}, {"message", volumeText(r, v)}};
        setName(j, "name", v.path);
        volumes.push_back(j);
    }
    return volumes;
}

}  // namespace

// Adds to the document in place and leaves the keys already there. The outcome is worked out once,
// and the result name, a container's file status and the returned exit status all come from it, so
// they agree.
int addRestored(Json& doc, const RestoreReport& r, const ReportOptions& o, const std::vector<std::string>& removed) {
    const Outcome outcome = outcomeOf(r, o.command);
    doc["result"] = outcomeName(outcome);
    setName(doc, "input", o.input);
    if (o.command == Command::Decode) setName(doc, "output", o.output);
    doc["kind"] = r.recoveryFile ? "recovery file" : "container";
    // For RS(255,223) the percentage is 100 * 32 / 223, about 14.35. A k of 0 gives 0.0 instead of
    // a division by zero.
    doc["code"] = {{"n", r.n}, {"k", r.k}, {"slice", r.slice},
                   {"parity_percent", r.k > 0 ? 100.0 * (r.n - r.k) / r.k : 0.0}};
    doc["length"] = r.length;
    doc["regions"] = r.regions;
    doc["notes"] = r.notes;
    doc["files"] = filesOf(r, outcome);
    doc["volumes"] = volumesOf(r);
    doc["counts"] = countsOf(r);
    doc["unrestored"] = unrestoredOf(r);
    doc["damage_map"] = damageMapOf(r);
    // Repair has this key even when nothing was removed, as an empty array; the other commands
    // leave it out.
    if (o.command == Command::Repair) {
        Json purged = Json::array();
        for (const std::string& name : removed) {
            Json n = {{"name", nullptr}};
            setName(n, "name", name);
            purged.push_back(n);
        }
        doc["purged"] = purged;
    }
    return exitStatusOf(outcome);
}

}  // namespace ruxrs
