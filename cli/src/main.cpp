// ruxrs: protects files against corruption with Reed-Solomon codes, using the ruxdi
// library's public interface only.
#include <cstdio>
#include <exception>

#include "cli_args.h"
#include "commands.h"
#include "errors.h"

int main(int argc, char** argv) {
    using namespace ruxrs;
    const char* where = "ruxrs";
    std::string prefix = where;
    try {
        const Arguments a = parseArguments(argc, argv);
        switch (a.command) {
            case Command::Help:
                std::fputs(helpText(a.helpFor).c_str(), stdout);
                return kExitOk;
            case Command::Version:
                printVersion();
                return kExitOk;
            case Command::Encode:
                prefix = "ruxrs encode";
                return runEncode(a);
            case Command::Decode:
                prefix = "ruxrs decode";
                return runDecodeOrVerify(a);
            case Command::Verify:
                prefix = "ruxrs verify";
                return runDecodeOrVerify(a);
            case Command::Demo:
                prefix = "ruxrs demo";
                return runDemo(a);
            case Command::None:
                break;
        }
        return kExitUsage;
    } catch (const ToolError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", prefix.c_str(), e.what());
        return e.exitStatus();
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: internal error: %s\n", prefix.c_str(), e.what());
        return kExitUsage;
    }
}
