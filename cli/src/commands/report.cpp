/*
 * Turns a RestoreReport into the text a user reads and into the exit status. outcomeOf weighs the
 * whole report and picks one Outcome; the result line, the exit status and the JSON document's
 * result all derive from it, so a change to its order of tests changes all three. printReport runs
 * the section printers in a fixed order, from summary and damage through files and ranges to the
 * result, and they share nothing but the report and the options. The status words for files and
 * volumes are also used by the JSON document, so rewording them changes that output too.
 */
#include "commands/report.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/progress.h"

namespace ruxrs {

namespace {

using ull = unsigned long long;

const char* plural(uint64_t count, const char* one, const char* many) { return count == 1 ? one : many; }

// Two lower-case digits a byte, the high half first, so 0x0A becomes "0a" and leading zeros are
// kept.
std::string hexOf(const Hash128& h) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : h) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The files as found, and what became of them. Quiet, only a file that is another file is
// named: why it is not restored is said even then; verbose, every file is, intact ones too.
void printFiles(std::FILE* to, const RestoreReport& r, const ReportOptions& o) {
    // The branches below run from the most specific finding to the least, and the first that fits
    // is printed. The verbose and repaired lines stand outside that chain, so one file can get
    // several lines.
    for (const RestoreReport::FileState& f : r.files) {
        if (o.quiet) {
            if (f.another) std::fprintf(to, "file %s: this recovery file belongs to another file\n", f.name.c_str());
            continue;
        }
        // This comes first because the sizes and slice matches of a different file would otherwise
        // read as damage. The message gives both lengths and the matching slices so that the user
        // can judge which file is the wrong one.
        if (f.another)
            std::fprintf(to,
                         "file %s: this recovery file belongs to another file: it protects '%s' of "
                         "%s (data hash %s); the file of that name has %s and matches %llu of its "
                         "%llu slices. It is left as it is: if it should be the recorded file, move "
                         "it away and run 'ruxrs repair' again\n",
                         f.name.c_str(), f.name.c_str(), bytesText(f.length).c_str(),
                         hexOf(r.dataHash).c_str(), bytesText(f.lengthNow).c_str(),
                         static_cast<ull>(f.slicesFound), static_cast<ull>(f.slices));
        else if (!f.foundAs.empty()) std::fprintf(to, "file %s found as %s\n", f.name.c_str(), f.foundAs.c_str());
        else if (!f.present) std::fprintf(to, "file %s: missing\n", f.name.c_str());
        else if (f.lengthNow != f.length)
            std::fprintf(to, "file %s: %llu bytes instead of %llu\n", f.name.c_str(),
                         static_cast<ull>(f.lengthNow), static_cast<ull>(f.length));
        else if (f.damaged && !o.verbose) std::fprintf(to, "file %s: damaged\n", f.name.c_str());
        // The verbose line already carries the status, which is why the plain "damaged" line above
        // is left out in verbose mode.
        if (o.verbose && !f.another)
            std::fprintf(to, "file %s: %s, %s recorded, %llu of its %llu data slices found with their hashes\n",
                         f.name.c_str(), fileStatus(r, f), bytesText(f.length).c_str(),
                         static_cast<ull>(f.slicesFound), static_cast<ull>(f.slices));
        // Printed after the finding, so the reader sees first what was wrong and then that it was
        // put right. The backup is named only when there is one.
        if (f.repaired)
            std::fprintf(to, "file %s: repaired%s%s\n", f.name.c_str(),
                         f.backup.empty() ? "" : ", the damaged file kept as ", f.backup.c_str());
    }
}

// A split recovery file: how many of its volumes were read, and each one that was not.
void printVolumes(std::FILE* to, const RestoreReport& r) {
    // An empty list means that the recovery file is not split, so there is nothing to count.
    if (r.volumes.empty()) return;
    const auto found = std::count_if(r.volumes.begin(), r.volumes.end(),
                                     [](const RestoreReport::VolumeState& v) { return v.present; });
    std::fprintf(to, "volumes: %llu of %llu found\n", static_cast<ull>(found), static_cast<ull>(r.volumes.size()));
    for (const RestoreReport::VolumeState& v : r.volumes)
        if (!v.present) std::fprintf(to, "%s\n", volumeText(r, v).c_str());
}

// Verbose: a line for every region with any damage, what became of its slices and what
// the damage cost.
void printRegions(std::FILE* to, const RestoreReport& r) {
    for (const RegionDamage& g : r.regionDamage) {
        // The last byte is offset + bytes - 1: offset 1000 with 500 bytes gives 1000...1499. For a
        // region without data nothing is subtracted, since at offset 0 the unsigned value would
        // wrap. The text ends without a newline because one of the two branches below finishes the
        // line.
        std::fprintf(to,
                     "region %llu (data bytes %llu...%llu): record %s; data slices %llu moved, %llu rebuilt, "
                     "%llu not restored; parity slices %llu moved, %llu rebuilt, %llu not restored; "
                     "%llu sectors erased; ",
                     static_cast<ull>(g.index), static_cast<ull>(g.dataOffset),
                     static_cast<ull>(g.dataOffset + g.dataBytes - (g.dataBytes > 0 ? 1 : 0)),
                     !g.recordFound ? "lost" : g.recordRepaired ? "repaired" : "intact", static_cast<ull>(g.dataMoved),
                     static_cast<ull>(g.dataRebuilt), static_cast<ull>(g.dataUnrestored),
                     static_cast<ull>(g.parityMoved), static_cast<ull>(g.parityRebuilt),
                     static_cast<ull>(g.parityUnrestored), static_cast<ull>(g.sectorsErased));
        // A region whose record is lost shows its unchecked slices in place of a parity figure, as
        // the JSON document does by setting parity_used to null.
        if (g.recordFound)
            std::fprintf(to, "parity used %llu of %d; %llu bytes corrected\n", static_cast<ull>(g.parityUsed),
                         r.n - r.k, static_cast<ull>(g.symbolsCorrected));
        else
            std::fprintf(to, "%llu slices unchecked\n", static_cast<ull>(g.unchecked));
    }
}

// The damage, counted once per slice: damaged = moved + rebuilt + not restored.
void printDamage(std::FILE* to, const RestoreReport& r) {
    const SliceCounts& c = r.slices;
    // Unchecked slices are taken out of the base: of 1000 slices with 40 unchecked, damage is
    // given out of 960. When no slice was checked the line is dropped, and the unchecked line
    // below tells the story.
    const uint64_t checked = c.total - c.unchecked;
    // Corrected bytes alone are enough to print this, so the line can report 0 damaged slices
    // beside a number of corrected bytes.
    if (checked > 0 && (c.damaged() > 0 || r.symbolsCorrected > 0))
        std::fprintf(to,
                     "damage: %llu of %llu %s not intact where expected (%llu found moved, %llu "
                     "rebuilt, %llu not restored), %llu bytes corrected\n",
                     static_cast<ull>(c.damaged()), static_cast<ull>(checked),
                     plural(checked, "slice", "slices"), static_cast<ull>(c.moved),
                     static_cast<ull>(c.rebuilt), static_cast<ull>(c.unrestored),
                     static_cast<ull>(r.symbolsCorrected));
    if (c.sectorsErased > 0) {
        // The maximum over the regions, not the sum, because each region has its own n - k parity
        // to spend. Regions that used 5, 30 and 12 of 32 show 30, which tells how close the worst
        // one came to the limit.
        uint64_t most = 0;
        for (const RegionDamage& g : r.regionDamage) most = std::max(most, g.parityUsed);
        std::fprintf(to,
                     "damage: %llu %s of 512 bytes failed %s checks and %s erased; the most parity one "
                     "column took: %llu of %d\n",
                     static_cast<ull>(c.sectorsErased), plural(c.sectorsErased, "sector", "sectors"),
                     plural(c.sectorsErased, "its", "their"), plural(c.sectorsErased, "was", "were"),
                     static_cast<ull>(most), r.n - r.k);
    }
    if (c.unchecked > 0) {
        // The singular and plural words follow the number of regions, while the slices and changed
        // bytes in the same line are counts of their own.
        const uint64_t g = r.regionsWithoutRecord;
        std::fprintf(to,
                     "damage: the %s of %llu %s %s lost: %llu slices left to the data hash alone to "
                     "check (%llu bytes changed by decoding them as errors only)\n",
                     plural(g, "record", "records"), static_cast<ull>(g), plural(g, "region", "regions"),
                     plural(g, "is", "are"), static_cast<ull>(c.unchecked), static_cast<ull>(r.symbolsUnchecked));
    }
    if (r.recordsDamaged > 0)
        std::fprintf(to, "damage: %llu %s damaged (repaired, or read from another copy)\n",
                     static_cast<ull>(r.recordsDamaged),
                     plural(r.recordsDamaged, "header, trailer or record", "headers, trailers or records"));
}

// At most a screenful of ranges, then how many more and how many bytes they hold.
void printRanges(std::FILE* to, const RestoreReport& r) {
    // Collects the bytes of the ranges that are not printed. With 25 ranges, 20 are listed and the
    // last line reports 5 more with their summed size, so no unrestored byte goes unmentioned.
    uint64_t restBytes = 0;
    for (size_t i = 0; i < r.bad.size(); ++i) {
        const BadRange& b = r.bad[i];
        if (i >= kRangesShown) {
            restBytes += b.last - b.first + 1;
            continue;
        }
        // A container's ranges have an empty file name, and then the name and its colon are both
        // left out.
        std::fprintf(to, "not restored: %s%sbytes %llu...%llu\n", b.file.c_str(), b.file.empty() ? "" : ": ",
                     static_cast<ull>(b.first), static_cast<ull>(b.last));
    }
    if (r.bad.size() > kRangesShown)
        std::fprintf(to, "... and %llu more ranges (%s)\n", static_cast<ull>(r.bad.size() - kRangesShown),
                     bytesText(restBytes).c_str());
}

}  // namespace

// The exact count always comes first; the rounded size is added from 10000 up, so 9999 stays
// plain.
std::string bytesText(uint64_t bytes) {
    std::string s = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    if (bytes >= 10000) s += " (" + humanBytes(bytes) + ")";
    return s;
}

std::string codeText(int n, int k, uint32_t slice) {
    char pct[32];
    // The 100.0 makes this a floating-point division: RS(255,223) gives 14.35, where integers
    // would give 14. k has to be above 0.
    std::snprintf(pct, sizeof pct, "%.2f", 100.0 * (n - k) / k);
    return "RS(" + std::to_string(n) + "," + std::to_string(k) + "), +" + pct + " %, slices of " +
           std::to_string(slice) + (slice == 1 ? " byte" : " bytes");
}

// The order of the tests is the order of precedence: data that cannot be restored outranks a file
// that is another one, and both outrank the ordinary results. With no file entries the three flags
// keep their starting values, and the report's own damage decides.
Outcome outcomeOf(const RestoreReport& r, Command command) {
    bool anotherFile = false, filesOk = true, filesIntact = true;
    for (const RestoreReport::FileState& f : r.files) {
        anotherFile = anotherFile || f.another;
        // A file can be both damaged and repaired. It then passes here but still clears
        // filesIntact below, which is what makes the outcome Repaired and not Intact.
        filesOk = filesOk && (!f.damaged || f.repaired);
        filesIntact = filesIntact && !f.damaged;
    }
    if (!r.exact()) return Outcome::NotRestored;
    if (anotherFile) return Outcome::AnotherFile;
    const bool damaged = r.damaged() || !filesIntact;
    // A recovery file whose own bytes are damaged still repairs what it can; the files it
    // protects are what the exit status is about.
    if (r.recoveryFile && filesIntact) return damaged ? Outcome::RecoveryFileDamaged : Outcome::Intact;
    // Verify is settled before filesOk is looked at, because a damaged file that it has not
    // replaced is no failure. For repair, two damaged files of which one was replaced give
    // NotReplaced.
    if (command == Command::Verify) return damaged ? Outcome::Repairable : Outcome::Intact;
    if (!filesOk) return Outcome::NotReplaced;
    return damaged ? Outcome::Repaired : Outcome::Intact;
}

// Success means that the files are good now. Repairable counts as damaged because verify leaves
// the damage in place, while the same damage after a repair returns kExitOk. An outcome added to
// the enum gets kExitDamaged until it is listed here.
int exitStatusOf(Outcome o) {
    return o == Outcome::Intact || o == Outcome::RecoveryFileDamaged || o == Outcome::Repaired ? kExitOk
                                                                                                : kExitDamaged;
}

const char* outcomeName(Outcome o) {
    switch (o) {
        case Outcome::Intact: return "intact";
        case Outcome::RecoveryFileDamaged: return "recovery file damaged";
        case Outcome::Repairable: return "repairable";
        case Outcome::Repaired: return "repaired";
        case Outcome::NotRestored: return "not restored";
        case Outcome::AnotherFile: return "another file";
        case Outcome::NotReplaced: return "not replaced";
    }
    return "";
}

// A volume that is not present but has a problem text is "not used"; without such a text it is
// "missing".
const char* volumeStatus(const RestoreReport::VolumeState& v) {
    return v.present ? "found" : v.problem.empty() ? "missing" : "not used";
}

// A volume without a name is called by its number, counted from 1: index 2 of 4 gives "volume 3 of
// 4: missing: its parity slices count as lost". A problem text goes in brackets after the status.
std::string volumeText(const RestoreReport& r, const RestoreReport::VolumeState& v) {
    if (v.present) return {};
    std::string text = v.name.empty() ? std::string("volume ")
                                             .append(std::to_string(v.index + 1))
                                             .append(" of ")
                                             .append(std::to_string(r.volumes.size()))
                                      : v.name;
    text += ": ";
    text += volumeStatus(v);
    if (!v.problem.empty()) text.append(" (").append(v.problem).append(")");
    return text.append(": its parity slices count as lost");
}

// The first match wins, so "repaired" hides earlier damage, and one unrestored range is enough for
// "not restored". "damaged" is what remains: damage without an unrestored range under this name.
const char* fileStatus(const RestoreReport& r, const RestoreReport::FileState& f) {
    if (f.another) return "another file";
    if (f.repaired) return "repaired";
    if (!f.present) return "missing";
    for (const BadRange& b : r.bad)
        if (b.file == f.name) return "not restored";
    return f.damaged ? "damaged" : "intact";
}

namespace {

// The result line, made from the outcome.
Outcome printResult(std::FILE* to, const RestoreReport& r, const ReportOptions& o, const char* unrestored) {
    const Outcome outcome = outcomeOf(r, o.command);
    switch (outcome) {
        case Outcome::NotRestored:
            std::fprintf(to, "result: %s in %llu %s could not be restored exactly; %s\n",
                         bytesText(r.badBytes).c_str(), static_cast<ull>(r.bad.size()),
                         plural(r.bad.size(), "range", "ranges"), unrestored);
            break;
        case Outcome::AnotherFile:
            std::fprintf(to, "result: a file is not the one this recovery file protects; it was left as it is\n");
            break;
        // Both arms of the conditional become a std::string, and that temporary lives until the
        // fprintf call ends, so its c_str() is valid there. With 4 volumes the advice ends in
        // "--force --volumes 4".
        case Outcome::RecoveryFileDamaged:
            // A split recovery file is made again split the same way.
            std::fprintf(to, "result: the files are intact; the recovery file itself is damaged "
                             "(it still repairs what it can): make a new one with 'ruxrs create "
                             "--force%s'\n",
                         r.volumes.empty() ? "" : std::string(" --volumes ").append(std::to_string(r.volumes.size())).c_str());
            break;
        case Outcome::Repairable:
            std::fprintf(to, "result: damaged, and all of the damage can be repaired (%s)\n",
                         r.recoveryFile ? "ruxrs repair" : "ruxrs decode");
            break;
        // Reached only when the data could be restored exactly, so the trouble is in replacing the
        // files and not in the parity.
        case Outcome::NotReplaced:
            std::fprintf(to, "result: some files could not be replaced\n");
            break;
        case Outcome::Intact:
        case Outcome::Repaired:
            // Quiet silences just these two good outcomes; the others print their line regardless.
            if (o.quiet) break;
            // Verify reaches this point only as Intact, since outcomeOf returns Repairable for
            // damage it finds. An undamaged recovery file gets the same short line, because no
            // file had to be written.
            if (o.command == Command::Verify || (outcome == Outcome::Intact && r.recoveryFile))
                std::fprintf(to, "result: intact\n");
            else if (o.command == Command::Decode)
                std::fprintf(to, "result: %s is exactly the original (checked)%s\n",
                             displayName(o.output, true).c_str(),
                             outcome == Outcome::Repaired ? ", the damage above repaired" : "");
            else
                std::fprintf(to, "result: every file is exactly the original (checked)%s\n",
                             outcome == Outcome::Repaired ? ", the damage above repaired" : "");
            break;
    }
    return outcome;
}

}  // namespace

// Quiet drops the summary, notes, volumes and damage, but unrestored ranges are still listed and
// printFiles applies its own quiet rule. The unrestored text is used for NotRestored alone, where
// it goes to a %s and so must not be null.
int printReport(std::FILE* to, const RestoreReport& r, const ReportOptions& o, const char* unrestored,
                const std::vector<std::string>& removed) {
    const bool quiet = o.quiet;
    if (!quiet) {
        std::fprintf(to, "%s: %s of data, %s, %llu region%s\n", displayName(o.input).c_str(),
                     bytesText(r.length).c_str(), codeText(r.n, r.k, r.slice).c_str(),
                     static_cast<ull>(r.regions), r.regions == 1 ? "" : "s");
        for (const std::string& note : r.notes) std::fprintf(to, "note: %s\n", note.c_str());
        printVolumes(to, r);
        printDamage(to, r);
        if (o.verbose) printRegions(to, r);
    }
    printFiles(to, r, o);
    printRanges(to, r);
    // The status returned below comes from the outcome that printed the result line, so the two
    // cannot disagree.
    const Outcome outcome = printResult(to, r, o, unrestored);
    for (const std::string& name : removed) std::fprintf(to, "purged: removed %s\n", displayName(name).c_str());
    return exitStatusOf(outcome);
}

}  // namespace ruxrs
