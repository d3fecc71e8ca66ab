// The tool's one error type: a message for the user and the exit status it leads to.
#pragma once

#include <stdexcept>
#include <string>

namespace ruxrs {

// Exit statuses, as documented in --help.
inline constexpr int kExitOk = 0;          // the output is exactly the original
inline constexpr int kExitDamaged = 1;     // some damage could not be repaired
inline constexpr int kExitUsage = 2;       // usage, format or I/O error: nothing was produced

class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message, int exitStatus = kExitUsage)
        : std::runtime_error(message), exitStatus_(exitStatus) {}
    int exitStatus() const { return exitStatus_; }

private:
    int exitStatus_;
};

// A file name as messages show it: quoted, or "standard input"/"standard output" for "-".
std::string displayName(const std::string& path, bool isOutput = false);

}  // namespace ruxrs
