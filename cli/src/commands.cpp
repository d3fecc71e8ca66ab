/*
 * Carries out one parsed command line and turns its outcome into the exit status. The arguments
 * are first narrowed to the option record of the protecting or the restoring side, then handed to
 * the call that does the work. Protecting commands print their summary here unless quiet and
 * return kExitOk, while restoring commands return whatever printReport makes of their report.
 */
#include "commands.h"

#include <cstdio>

#include "errors.h"
#include "format.h"
#include "progress.h"
#include "protect.h"
#include "report.h"
#include "restore.h"
#include "ruxdi.h"

namespace ruxrs {

namespace {

ProtectOptions protectOptions(const Arguments& a) {
    ProtectOptions o;
    o.n = a.n;
    o.k = a.k;
    o.threads = a.threads;
    // Quiet wins: the progress display stays off even when a.progress is set.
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
    // One slice less than the parity count, since a burst that starts inside a slice spills into
    // one more: with n - k = 4 and slices of 1024 bytes, 3072 bytes touch at most 4 slices. With n
    // - k = 1 this is 0. The unlocated count below rounds down, so 5 parity slices give 2.
    const uint64_t reach = static_cast<uint64_t>(a.n - a.k - 1) * s.slice;
    std::fprintf(to, "repairs per region: %d damaged slices (a burst of %s), or %d unlocated damaged "
                     "bytes per codeword\n",
                 a.n - a.k, bytesText(reach).c_str(), (a.n - a.k) / 2);
}

}  // namespace

// The file names are indexed unchecked, so parseArguments must have passed them first: two for
// encode and decode, at least one for verify and repair.
int runCommand(const Arguments& a) {
    // Warnings go to standard error and appear even with quiet.
    for (const std::string& w : a.warnings) std::fprintf(stderr, "ruxrs %s: warning: %s\n", commandName(a.command), w.c_str());
    switch (a.command) {
        case Command::Create: {
            const ProtectOptions o = protectOptions(a);
            if (!a.output.empty()) {
                const ProtectSummary s = createRecoveryFile(a.files, a.output, o);
                if (!a.quiet) printProtected(stdout, displayName(a.output, true), s, a);
                return kExitOk;
            }
            // Without an output name each file gets its own recovery file; an exception from one
            // ends the loop before the later names.
            for (const std::string& f : a.files) {
                const ProtectSummary s = createRecoveryFile({f}, f + ".rux", o);
                if (!a.quiet) printProtected(stdout, displayName(f + ".rux", true), s, a);
            }
            return kExitOk;
        }
        case Command::Encode: {
            const ProtectSummary s = encodeContainer(a.files[0], a.files[1], protectOptions(a));
            // With "-" as output, standard output belongs to the data, so the summary must not mix
            // into it.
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
            // "-" is tested first, so isRecoveryFile is never called on it and it is checked as a
            // container. The null output below makes that a decoding without a destination.
            if (a.files[0] != "-" && isRecoveryFile(a.files[0]))
                return printReport(stdout, verifyRecoveryFile(a.files[0], o), a,
                                   "repair would leave the files with these ranges as they are");
            return printReport(stdout, decodeContainer(a.files[0], nullptr, o), a,
                               "decode would write these ranges as decoded");
        }
        case Command::Repair:
            return printReport(stdout, repairRecoveryFile(a.files[0], restoreOptions(a)), a,
                               "the files with such ranges were left as they are");
        // Help, Version and None end here.
        default:
            return kExitUsage;
    }
}

void printVersion() {
    const RuxLibraryVersion* v = ruxdiGetLibVersion();
    std::printf("ruxrs %s (recovery format %d)\n", RUXRS_VERSION, kFormatVersion);
    // The precision reads at most four characters, so processorCode needs no terminator after
    // four.
    std::printf("library %s: version %s, built %s, processor %.4s\n", v->fileName,
                v->versionText, v->buildDateText, v->processorCode);
}

}  // namespace ruxrs
