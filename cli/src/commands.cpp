#include "commands.h"

#include <cstdio>

#include "errors.h"
#include "jobs.h"
#include "progress.h"
#include "ruxdi.h"

namespace ruxrs {

namespace {

std::string describeCode(const CodeParams& p) {
    return "RS(" + std::to_string(p.n) + "," + std::to_string(p.k) + "), depth " +
           std::to_string(p.depth);
}

std::string bytesText(uint64_t bytes) {
    std::string s = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    if (bytes >= 10000) s += " (" + humanBytes(bytes) + ")";
    return s;
}

}  // namespace

int runEncode(const Arguments& a) {
    EncodeOptions o;
    o.params = a.params;
    o.threads = a.threads;
    o.progress = !a.quiet && a.progress;
    const EncodeSummary s = encodeFile(a.files[0], a.files[1], o);
    if (!a.quiet) {
        std::FILE* to = a.files[1] == "-" ? stderr : stdout;
        const double growth =
            s.inputBytes > 0
                ? 100.0 * static_cast<double>(s.outputBytes - s.inputBytes) /
                      static_cast<double>(s.inputBytes)
                : 0.0;
        std::fprintf(to, "protected %s, %s, into %s, %s, +%.1f %%\n",
                     displayName(a.files[0]).c_str(), bytesText(s.inputBytes).c_str(),
                     displayName(a.files[1], true).c_str(), bytesText(s.outputBytes).c_str(),
                     growth);
        std::fprintf(to,
                     "code %s: repairs up to %d damaged bytes in each codeword and bursts of up "
                     "to %llu consecutive damaged bytes\n",
                     describeCode(a.params).c_str(), (a.params.n - a.params.k) / 2,
                     static_cast<unsigned long long>(a.params.burstReach()));
    }
    return kExitOk;
}

int runDecodeOrVerify(const Arguments& a) {
    const bool verify = a.command == Command::Verify;
    DecodeOptions o;
    o.decoder = a.decoder;
    o.threads = a.threads;
    o.progress = !a.quiet && a.progress;
    const std::string* out = verify ? nullptr : &a.files[1];
    const DecodeSummary s = decodeFile(a.files[0], out, o);
    std::FILE* to = !verify && a.files[1] == "-" ? stderr : stdout;
    if (!a.quiet)
        std::fprintf(to, "%s: container of %s, %s\n", displayName(a.files[0]).c_str(),
                     bytesText(s.length).c_str(), describeCode(s.params).c_str());
    s.report.print(to, a.quiet);
    const uint64_t bad = s.report.codewordsUnrepaired;
    if (bad > 0) {
        std::fprintf(to, "result: %llu codeword%s could not be repaired; %s\n",
                     static_cast<unsigned long long>(bad), bad == 1 ? "" : "s",
                     verify ? "decode would write the ranges above unrepaired"
                            : "the output was written with the ranges above unrepaired");
        return kExitDamaged;
    }
    if (!a.quiet) {
        if (!verify)
            std::fprintf(to, "result: %s is exactly the original\n",
                         displayName(a.files[1], true).c_str());
        else if (s.report.codewordsCorrected > 0 || s.report.recordsDamaged)
            std::fprintf(to, "result: damaged, and all of the damage can be repaired\n");
        else
            std::fprintf(to, "result: intact\n");
    }
    return kExitOk;
}

void printVersion() {
    const RuxLibraryVersion* v = ruxdiGetLibVersion();
    std::printf("ruxrs %s (container format %d)\n", RUXRS_VERSION, kFormatVersion);
    std::printf("library %s: version %s, built %s, processor %.4s\n", v->fileName,
                v->versionText, v->buildDateText, v->processorCode);
}

}  // namespace ruxrs
