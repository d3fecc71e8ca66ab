#include "commands.h"

#include <cstdio>

#include "errors.h"
#include "format.h"
#include "progress.h"
#include "protect.h"
#include "restore.h"
#include "ruxdi.h"

namespace ruxrs {

namespace {

std::string bytesText(uint64_t bytes) {
    std::string s = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    if (bytes >= 10000) s += " (" + humanBytes(bytes) + ")";
    return s;
}

std::string codeText(int n, int k, uint32_t slice) {
    char pct[32];
    std::snprintf(pct, sizeof pct, "%.2f", 100.0 * (n - k) / k);
    return "RS(" + std::to_string(n) + "," + std::to_string(k) + "), +" + pct + " %, slices of " +
           std::to_string(slice) + " bytes";
}

ProtectOptions protectOptions(const Arguments& a) {
    ProtectOptions o;
    o.n = a.n;
    o.k = a.k;
    o.threads = a.threads;
    o.progress = !a.quiet && a.progress;
    o.force = a.force;
    return o;
}

RestoreOptions restoreOptions(const Arguments& a) {
    RestoreOptions o;
    o.decoder = a.decoder;
    o.threads = a.threads;
    o.progress = !a.quiet && a.progress;
    o.force = a.force;
    return o;
}

void printProtected(std::FILE* to, const std::string& what, const ProtectSummary& s,
                    const Arguments& a) {
    const bool container = a.command == Command::Encode;
    std::fprintf(to, "protected %s into %s: %s%s, %s\n", bytesText(s.dataBytes).c_str(),
                 what.c_str(), bytesText(s.outputBytes).c_str(),
                 container ? " with the data" : " of recovery data", codeText(a.n, a.k, s.slice).c_str());
    const uint64_t reach = static_cast<uint64_t>(a.n - a.k - 1) * s.slice;
    std::fprintf(to, "repairs per region: %d damaged slices (a burst of %s), or %d unlocated damaged "
                     "bytes per codeword\n",
                 a.n - a.k, bytesText(reach).c_str(), (a.n - a.k) / 2);
}

// Prints what a restore found; returns the exit status.
int printReport(std::FILE* to, const RestoreReport& r, const Arguments& a, const char* verb) {
    const bool quiet = a.quiet;
    if (!quiet) {
        std::fprintf(to, "%s: %s of data, %s, %llu region%s\n", displayName(a.files[0]).c_str(),
                     bytesText(r.length).c_str(), codeText(r.n, r.k, r.slice).c_str(),
                     static_cast<unsigned long long>(r.regions), r.regions == 1 ? "" : "s");
        for (const std::string& note : r.notes) std::fprintf(to, "note: %s\n", note.c_str());
        for (const RestoreReport::FileState& f : r.files) {
            if (!f.present) std::fprintf(to, "file %s: missing\n", f.name.c_str());
            else if (f.lengthNow != f.length)
                std::fprintf(to, "file %s: %llu bytes instead of %llu\n", f.name.c_str(),
                             static_cast<unsigned long long>(f.lengthNow),
                             static_cast<unsigned long long>(f.length));
            else if (f.damaged) std::fprintf(to, "file %s: damaged\n", f.name.c_str());
            if (f.repaired)
                std::fprintf(to, "file %s: repaired%s%s\n", f.name.c_str(),
                             f.backup.empty() ? "" : ", the damaged file kept as ",
                             f.backup.c_str());
        }
        if (r.slicesDamaged > 0 || r.symbolsCorrected > 0)
            std::fprintf(to, "damage: %llu slice%s not found intact (%llu found moved), %llu bytes corrected\n",
                         static_cast<unsigned long long>(r.slicesDamaged), r.slicesDamaged == 1 ? "" : "s",
                         static_cast<unsigned long long>(r.slicesMoved),
                         static_cast<unsigned long long>(r.symbolsCorrected));
    }
    size_t shown = 0;
    for (const BadRange& b : r.bad) {
        if (++shown > 1000) {
            std::fprintf(to, "... and %llu more ranges\n", static_cast<unsigned long long>(r.bad.size() - 1000));
            break;
        }
        std::fprintf(to, "not restored: %s%sbytes %llu...%llu\n", b.file.c_str(), b.file.empty() ? "" : ": ",
                     static_cast<unsigned long long>(b.first), static_cast<unsigned long long>(b.last));
    }
    bool filesOk = true;
    for (const RestoreReport::FileState& f : r.files) filesOk = filesOk && (!f.damaged || f.repaired);
    if (!r.exact()) {
        std::fprintf(to, "result: %s bytes could not be restored exactly; %s\n",
                     std::to_string(r.badBytes).c_str(), verb);
        return kExitDamaged;
    }
    const bool damaged = r.damaged() || r.recordsDamaged || !filesOk;
    bool filesIntact = true;
    for (const RestoreReport::FileState& f : r.files) filesIntact = filesIntact && !f.damaged;
    // A recovery file whose own bytes are damaged still repairs what it can; the files it
    // protects are what the exit status is about.
    if (r.recoveryFile && filesIntact) {
        if (damaged)
            std::fprintf(to, "result: the files are intact; the recovery file itself is damaged "
                             "(it still repairs what it can): make a new one with 'ruxrs create "
                             "--force'\n");
        else if (!quiet)
            std::fprintf(to, "result: intact\n");
        return kExitOk;
    }
    if (a.command == Command::Verify) {
        if (!damaged) {
            if (!quiet) std::fprintf(to, "result: intact\n");
            return kExitOk;
        }
        std::fprintf(to, "result: damaged, and all of the damage can be repaired (%s)\n",
                     r.recoveryFile ? "ruxrs repair" : "ruxrs decode");
        return kExitDamaged;
    }
    if (!filesOk) {
        std::fprintf(to, "result: some files could not be replaced\n");
        return kExitDamaged;
    }
    if (!quiet) {
        if (a.command == Command::Decode)
            std::fprintf(to, "result: %s is exactly the original (checked)\n",
                         displayName(a.files[1], true).c_str());
        else
            std::fprintf(to, "result: every file is exactly the original (checked)\n");
    }
    return kExitOk;
}

}  // namespace

int runCommand(const Arguments& a) {
    for (const std::string& w : a.warnings) std::fprintf(stderr, "ruxrs %s: warning: %s\n", commandName(a.command), w.c_str());
    switch (a.command) {
        case Command::Create: {
            const ProtectOptions o = protectOptions(a);
            if (!a.output.empty()) {
                const ProtectSummary s = createRecoveryFile(a.files, a.output, o);
                if (!a.quiet) printProtected(stdout, displayName(a.output, true), s, a);
                return kExitOk;
            }
            for (const std::string& f : a.files) {
                const ProtectSummary s = createRecoveryFile({f}, f + ".rux", o);
                if (!a.quiet) printProtected(stdout, displayName(f + ".rux", true), s, a);
            }
            return kExitOk;
        }
        case Command::Encode: {
            const ProtectSummary s = encodeContainer(a.files[0], a.files[1], protectOptions(a));
            if (!a.quiet) printProtected(a.files[1] == "-" ? stderr : stdout, displayName(a.files[1], true), s, a);
            return kExitOk;
        }
        case Command::Decode: {
            const RestoreReport r = decodeContainer(a.files[0], &a.files[1], restoreOptions(a));
            return printReport(a.files[1] == "-" ? stderr : stdout, r, a,
                               "the output was written with the ranges above as decoded");
        }
        case Command::Verify: {
            const RestoreOptions o = restoreOptions(a);
            if (a.files[0] != "-" && isRecoveryFile(a.files[0]))
                return printReport(stdout, restoreRecoveryFile(a.files[0], false, o), a,
                                   "repair would leave the files with these ranges as they are");
            return printReport(stdout, decodeContainer(a.files[0], nullptr, o), a,
                               "decode would write these ranges as decoded");
        }
        case Command::Repair:
            return printReport(stdout, restoreRecoveryFile(a.files[0], true, restoreOptions(a)), a,
                               "the files with such ranges were left as they are");
        default:
            return kExitUsage;
    }
}

void printVersion() {
    const RuxLibraryVersion* v = ruxdiGetLibVersion();
    std::printf("ruxrs %s (recovery format %d)\n", RUXRS_VERSION, kFormatVersion);
    std::printf("library %s: version %s, built %s, processor %.4s\n", v->fileName,
                v->versionText, v->buildDateText, v->processorCode);
}

}  // namespace ruxrs
