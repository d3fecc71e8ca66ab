// ruxrs: protects files against corruption with Reed-Solomon codes, using the ruxdi
// library's public interface only.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli_args.h"
#include "commands.h"
#include "errors.h"
#include "files.h"

int main(int argc, char** argv) {
    using namespace ruxrs;
    std::string prefix = "ruxrs";
    try {
        prepareStandardStreams();
        // File names in UTF-8 on every platform (Windows passes argv in the ANSI code page).
        std::vector<std::string> args = utf8Arguments(argc, argv);
        std::vector<char*> pointers;
        for (std::string& arg : args) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        const Arguments a = parseArguments(static_cast<int>(args.size()), pointers.data());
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
                return runCommand(a);
        }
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
