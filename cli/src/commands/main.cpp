// ruxrs: protects files against corruption with Reed-Solomon codes, using the ruxdi
// library's public interface only.
#include <cstdio>
#include <exception>
#include <string>

#include "commands/cli_args.h"
#include "commands/commands.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "commands/json_report.h"

namespace {

// The error, on standard error (unless the document goes there) and, with --json, in the
// document; returns the exit status.
int fail(const std::string& prefix, const std::string& message, int status, const ruxrs::Arguments& a,
         ruxrs::Json& doc) {
    using namespace ruxrs;
    std::fflush(stdout);
    const ReportOptions& o = a.report;
    if (!o.json || jsonStream(o) != stderr) std::fprintf(stderr, "%s: %s\n", prefix.c_str(), message.c_str());
    if (o.json) {
        if (doc.is_null()) doc = jsonDocumentHead(a);  // the command line did not read
        writeJson(jsonStream(o), doc, status, message);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ruxrs;
    std::string prefix = "ruxrs";
    Arguments a;
    Json doc;  // with --json: what the command found, kept when it fails half way
    try {
        prepareStandardStreams();
        // File names in UTF-8 on every platform (Windows passes argv in the ANSI code page).
        parseArguments(utf8Arguments(argc, argv), a);
        switch (a.command) {
            case Command::Help:
                std::fputs(helpText(a.helpFor).c_str(), stdout);
                return kExitOk;
            case Command::Version:
                printVersion();
                return kExitOk;
            case Command::None:
                return kExitUsage;
            default:
                prefix = std::string("ruxrs ") + commandName(a.command);
                if (!a.report.json) return runCommand(a, nullptr);
                doc = jsonDocument(a);
                const int status = runCommand(a, &doc);
                writeJson(jsonStream(a.report), doc, status);
                return status;
        }
    } catch (const ToolError& e) {
        return fail(prefix, e.what(), e.exitStatus(), a, doc);
    } catch (const std::exception& e) {
        return fail(prefix, std::string("internal error: ") + e.what(), kExitUsage, a, doc);
    }
}
