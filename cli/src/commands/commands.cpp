/*
 * Runs one parsed sub-command and turns its result into output and an exit status. runCommand
 * prints the warnings, wraps the arguments in a Run and calls the method of the command, which has
 * the protect or repair layer do the work. The summary or report that comes back goes to the JSON
 * document when there is one and to the text printers otherwise. Positional arguments are indexed
 * without a check here, so they must have been counted beforehand. Failures leave as ToolError,
 * not as a return value.
 */
#include "commands/commands.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "format/format.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "protect/file_list.h"
#include "protect/protect.h"
#include "commands/report.h"
#include "repair/restore.h"
#include "ruxdi.h"

namespace ruxrs {

namespace {

// Files to look in given beside a container: refused, as only a recovery file's files are
// looked for elsewhere.
void refuseExtraFiles(const Arguments& a) {
    // The first entry is the input itself, so the extra files begin with the second.
    if (a.files.size() > 1)
        throw ToolError(displayName(a.files[0]) + " is not a recovery file: only the files of a recovery file are "
                        "looked for in the other files named");
}

using ull = unsigned long long;

// What create or encode wrote: the file, or a split recovery file's volumes.
std::string intoText(const std::string& output, const ProtectSummary& s) {
    // A single output is called by the name the command was given; of several volumes only the
    // first and the last are named, with their number in front.
    if (s.outputs.size() <= 1) return displayName(output, true);
    return std::to_string(s.outputs.size())
        .append(" volumes ")
        .append(displayName(s.outputs.front(), true))
        .append(" ... ")
        .append(displayName(s.outputs.back(), true));
}

void printProtected(std::FILE* to, const std::string& what, const ProtectSummary& s, const ProtectOptions& o,
                    const ReportOptions& r) {
    const bool container = r.command == Command::Encode;
    std::fprintf(to, "protected %s into %s: %s%s, %s\n", bytesText(s.dataBytes).c_str(),
                 what.c_str(), bytesText(s.outputBytes).c_str(),
                 container ? " with the data" : " of recovery data", codeText(o.n, o.k, s.slice).c_str());
    // One slice less than the parity, as a burst need not start on a slice boundary: with n 255, k
    // 223 and slices of 65536 bytes, damage 31 slices long can touch 32. That gives 31 * 65536 =
    // 2031616 bytes. The cast makes the product a 64-bit one.
    const uint64_t reach = static_cast<uint64_t>(o.n - o.k - 1) * s.slice;
    std::fprintf(to, "repairs per region: %d damaged slices (a burst of %s), or damaged 512-byte sectors "
                     "of %d slices in every column, or %d unlocated damaged bytes per codeword\n",
                 o.n - o.k, bytesText(reach).c_str(), o.n - o.k, (o.n - o.k) / 2);
    if (!r.verbose) return;
    std::fprintf(to, "regions: %llu of up to %s of data; %s of regions in flight, within the memory limit of %llu MiB\n",
                 static_cast<ull>(s.regions), bytesText(static_cast<uint64_t>(o.k) * s.slice).c_str(),
                 bytesText(protectMemory(o.n, s.slice)).c_str(), static_cast<ull>(o.memoryLimit >> 20));
    for (const SetFile& f : s.files) std::fprintf(to, "file %s: %s\n", f.name.c_str(), bytesText(f.length).c_str());
}

// Repair -p, after a repair that left every file exactly the original (or found them so):
// removes the recovery file and the backups this run made. The names removed, in order;
// a name that could not be removed ends the purge with a ToolError once the report is out.
struct Purge {
    std::vector<std::string> removed;
    std::string failed;
};

// Backups go first and the recovery data last, and the first failure stops the loop, so a backup
// that cannot be removed leaves the recovery file in place too.
Purge purgeAfterRepair(const std::string& recovery, const RestoreReport& r) {
    Purge p;
    std::vector<std::string> names;
    for (const RestoreReport::FileState& f : r.files)
        if (!f.backup.empty()) names.push_back(f.backup);
    // A split one: every volume that was read.
    for (const RestoreReport::VolumeState& v : r.volumes)
        if (v.present) names.push_back(v.path);
    if (r.volumes.empty()) names.push_back(recovery);
    for (const std::string& name : names) {
        std::error_code ec;
        // remove returns false without an error code when the name does not exist; that counts as
        // a failure as well, and the message then carries no system reason.
        if (!std::filesystem::remove(fsPath(name), ec) || ec) {
            p.failed = displayName(name) + ": cannot remove" + (ec ? ": " + ec.message() : std::string()) +
                       "; the files are exactly the original";
            break;
        }
        p.removed.push_back(name);
    }
    return p;
}

// Judged by the exit status repair itself would give, so files are removed only when the outcome
// counts as success.
bool purgeAllowed(const RestoreReport& r) {
    return exitStatusOf(outcomeOf(r, Command::Repair)) == kExitOk;
}

// The run of one command, its report in text or in the document.
class Run {
public:
    // The arguments are kept by reference and must outlive the Run. text_ governs the protect
    // summary only; restored() passes the report options on, as ranges not restored are printed
    // even with -q.
    Run(const Arguments& a, Json* json) : a_(a), json_(json), text_(json == nullptr && !a.report.quiet) {}

    void protectedInto(std::FILE* to, const std::string& output, const ProtectSummary& s) const {
        if (json_ != nullptr) addProtected(*json_, output, s, a_.protect, a_.report);
        else if (text_) printProtected(to, intoText(output, s), s, a_.protect, a_.report);
    }

    int restored(std::FILE* to, const RestoreReport& r, const char* unrestored,
                 const std::vector<std::string>& removed = {}) const {
        return json_ != nullptr ? addRestored(*json_, r, a_.report, removed)
                                : printReport(to, r, a_.report, unrestored, removed);
    }

    int create() const {
        if (!a_.output.empty()) {
            protectedInto(stdout, a_.output, createRecoveryFile(a_.files, a_.output, a_.protect));
            return kExitOk;
        }
        // Without -o each file gets its own recovery file and its own summary. An exception
        // partway ends the loop, with the earlier files already written and reported.
        for (const std::string& f : a_.files) {
            const std::string output = defaultRecoveryName(f);
            protectedInto(stdout, output, createRecoveryFile({f}, output, a_.protect));
        }
        return kExitOk;
    }

    int encode() const {
        const ProtectSummary s = encodeContainer(a_.files[0], a_.files[1], a_.protect);
        protectedInto(a_.report.dataToStdout ? stderr : stdout, a_.files[1], s);
        return kExitOk;
    }

    int decode() const {
        const RestoreReport r = decodeContainer(a_.files[0], &a_.files[1], a_.restore);
        return restored(a_.report.dataToStdout ? stderr : stdout, r,
                        "the output was written with the ranges above as decoded");
    }

    int verify() const {
        // "-" stands for a stream, not a path, so it is neither looked up as a volume nor probed
        // as a recovery file.
        const std::string input = a_.files[0] == "-" ? a_.files[0] : recoveryFileOrVolume(a_.files[0]);
        if (input != "-" && isRecoveryFile(input))
            return restored(stdout, verifyRecoveryFile(input, a_.restore),
                            "repair would leave the files with these ranges as they are");
        refuseExtraFiles(a_);
        return restored(stdout, decodeContainer(input, nullptr, a_.restore), "decode would write these ranges as decoded");
    }

    int repair() const {
        const std::string input = a_.files[0] == "-" ? a_.files[0] : recoveryFileOrVolume(a_.files[0]);
        if (input == "-" || !isRecoveryFile(input)) refuseExtraFiles(a_);
        const RestoreReport r = repairRecoveryFile(input, a_.restore);
        // The purge runs before the report, so that the report can list what was removed.
        const Purge p = a_.purge && purgeAllowed(r) ? purgeAfterRepair(input, r) : Purge{};
        const int status = restored(stdout, r, "the files with such ranges were left as they are", p.removed);
        if (a_.purge && !purgeAllowed(r) && json_ == nullptr)
            std::printf("purge: nothing removed, as not every file is exactly the original\n");
        // Thrown only now, so that the result of the repair is reported before the purge's failure
        // replaces the normal exit status.
        if (!p.failed.empty()) throw ToolError(p.failed);
        return status;
    }

private:
    const Arguments& a_;
    Json* json_;
    bool text_;
};

}  // namespace

int runCommand(const Arguments& a, Json* json) {
    // A warning said in the document alone when the document itself goes to standard error.
    if (json == nullptr || jsonStream(a.report) != stderr)
        for (const std::string& w : a.warnings) std::fprintf(stderr, "ruxrs %s: warning: %s\n", commandName(a.command), w.c_str());
    const Run run(a, json);
    switch (a.command) {
        case Command::Create: return run.create();
        case Command::Encode: return run.encode();
        case Command::Decode: return run.decode();
        case Command::Verify: return run.verify();
        case Command::Repair: return run.repair();
        default: return kExitUsage;
    }
}

void printVersion() {
    const RuxLibraryVersion* v = ruxdiGetLibVersion();
    // The precision in %.4s stops after four characters, so the processor code needs no
    // terminating zero.
    std::printf("ruxrs %s (recovery format %d)\n", RUXRS_VERSION, kFormatVersion);
    std::printf("library %s: version %s, built %s, processor %.4s\n", v->fileName,
                v->versionText, v->buildDateText, v->processorCode);
}

}  // namespace ruxrs
