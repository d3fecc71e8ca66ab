#include "commands/commands.h"

#include <cstdio>

#include "platform/errors.h"
#include "format/format.h"
#include "platform/progress.h"
#include "protect/file_list.h"
#include "protect/protect.h"
#include "commands/report.h"
#include "repair/restore.h"
#include "ruxdi.h"

namespace ruxrs {

namespace {

ProtectOptions protectOptions(const Arguments& a) {
    ProtectOptions o;
    o.n = a.n;
    o.k = a.k;
    o.threads = a.threads;
    o.progress = !a.quiet && a.progress && !(a.json && jsonStream(a) == stderr);
    o.force = a.force;
    o.recursive = a.recursive;
    return o;
}

RestoreOptions restoreOptions(const Arguments& a) {
    RestoreOptions o;
    o.decoder = a.decoder;
    o.threads = a.threads;
    o.progress = !a.quiet && a.progress && !(a.json && jsonStream(a) == stderr);
    o.force = a.force;
    o.extraFiles.assign(a.files.begin() + (a.files.empty() ? 0 : 1), a.files.end());
    return o;
}

// Files to look in given beside a container: refused, as only a recovery file's files are
// looked for elsewhere.
void refuseExtraFiles(const Arguments& a) {
    if (a.files.size() > 1)
        throw ToolError(displayName(a.files[0]) + " is not a recovery file: only the files of a recovery file are "
                        "looked for in the other files named");
}

void printProtected(std::FILE* to, const std::string& what, const ProtectSummary& s,
                    const Arguments& a) {
    const bool container = a.command == Command::Encode;
    std::fprintf(to, "protected %s into %s: %s%s, %s\n", bytesText(s.dataBytes).c_str(),
                 what.c_str(), bytesText(s.outputBytes).c_str(),
                 container ? " with the data" : " of recovery data", codeText(a.n, a.k, s.slice).c_str());
    const uint64_t reach = static_cast<uint64_t>(a.n - a.k - 1) * s.slice;
    std::fprintf(to, "repairs per region: %d damaged slices (a burst of %s), or damaged 512-byte sectors "
                     "of %d slices in every column, or %d unlocated damaged bytes per codeword\n",
                 a.n - a.k, bytesText(reach).c_str(), a.n - a.k, (a.n - a.k) / 2);
}

}  // namespace

int runCommand(const Arguments& a, Json* json) {
    // A warning said in the document alone when the document itself goes to standard error.
    if (json == nullptr || jsonStream(a) != stderr)
        for (const std::string& w : a.warnings) std::fprintf(stderr, "ruxrs %s: warning: %s\n", commandName(a.command), w.c_str());
    const bool text = json == nullptr && !a.quiet;
    const auto protectedInto = [&](std::FILE* to, const std::string& output, const ProtectSummary& s) {
        if (json != nullptr) addProtected(*json, output, s, a);
        else if (text) printProtected(to, displayName(output, true), s, a);
    };
    const auto report = [&](std::FILE* to, const RestoreReport& r, const char* unrestored) {
        return json != nullptr ? addRestored(*json, r, a) : printReport(to, r, a, unrestored);
    };
    switch (a.command) {
        case Command::Create: {
            const ProtectOptions o = protectOptions(a);
            if (!a.output.empty()) {
                protectedInto(stdout, a.output, createRecoveryFile(a.files, a.output, o));
                return kExitOk;
            }
            for (const std::string& f : a.files) {
                const std::string recovery = defaultRecoveryName(f);
                protectedInto(stdout, recovery, createRecoveryFile({f}, recovery, o));
            }
            return kExitOk;
        }
        case Command::Encode: {
            const ProtectSummary s = encodeContainer(a.files[0], a.files[1], protectOptions(a));
            protectedInto(a.files[1] == "-" ? stderr : stdout, a.files[1], s);
            return kExitOk;
        }
        case Command::Decode: {
            const RestoreReport r = decodeContainer(a.files[0], &a.files[1], restoreOptions(a));
            return report(a.files[1] == "-" ? stderr : stdout, r, "the output was written with the ranges above as decoded");
        }
        case Command::Verify: {
            const RestoreOptions o = restoreOptions(a);
            if (a.files[0] != "-" && isRecoveryFile(a.files[0]))
                return report(stdout, verifyRecoveryFile(a.files[0], o),
                              "repair would leave the files with these ranges as they are");
            refuseExtraFiles(a);
            return report(stdout, decodeContainer(a.files[0], nullptr, o), "decode would write these ranges as decoded");
        }
        case Command::Repair:
            if (a.files[0] == "-" || !isRecoveryFile(a.files[0])) refuseExtraFiles(a);
            return report(stdout, repairRecoveryFile(a.files[0], restoreOptions(a)),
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
