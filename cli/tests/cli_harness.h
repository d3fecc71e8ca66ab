// Runs the built ruxrs binary as a user would, in a scratch directory, and describes the
// container format from cli/FORMAT.md independently of the tool's own code, so that tests
// can damage chosen symbols of chosen codewords.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#ifndef _WIN32
// The tool as a shell command starts it: its quoted path, behind the build's emulator in a
// cross build for another processor (RUXRS_EMULATOR, one program).
#ifdef RUXRS_EMULATOR
#define RUXRS_SHELL_COMMAND "'" RUXRS_EMULATOR "' '" RUXRS_BINARY "'"
#else
#define RUXRS_SHELL_COMMAND "'" RUXRS_BINARY "'"
#endif
#endif

namespace clitest {

struct RunResult {
    int status = -1;   // exit status
    std::string out;   // standard output
    std::string err;   // standard error
};

// A scratch directory, removed with everything in it.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::vector<std::string> entries() const;  // names in the directory

    // Runs "ruxrs ARGS" in the directory. ARGS is shell syntax, so pipes and redirections
    // work (e.g. "encode - - < a > b" or a leading "cat a | " in before). POSIX systems
    // run it with the shell. On Windows the harness itself takes the part of the shell:
    // words with '' and "" quoting, the redirections <, >, >> and 2>, and before of the
    // form "cat FILE | " or "head -c N FILE | ", whose bytes reach the tool through a
    // pipe; anything else throws std::invalid_argument.
    RunResult ruxrs(const std::string& args, const std::string& before = "") const;

private:
    std::string dir_;
};

std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> randomBytes(size_t size, uint32_t seed);

// The container layout: 128-byte header, blocks, 128-byte trailer. Symbol i of codeword j
// of block b lies at blockStart(b) + i * depthOf(b) + j; the last block has only
// ceil(data / k) codewords.
struct Geometry {
    int n = 255, k = 223;
    uint64_t depth = 1024;
    uint64_t length = 0;

    static constexpr uint64_t kHeader = 128;
    uint64_t fullData() const { return depth * static_cast<uint64_t>(k); }
    uint64_t blocks() const { return (length + fullData() - 1) / fullData(); }
    uint64_t dataOf(uint64_t b) const { return b + 1 < blocks() ? fullData() : length - b * fullData(); }
    uint64_t depthOf(uint64_t b) const {
        return b + 1 < blocks() ? depth : (dataOf(b) + static_cast<uint64_t>(k) - 1) / static_cast<uint64_t>(k);
    }
    uint64_t dataOffset(uint64_t b) const { return b * fullData(); }
    uint64_t blockStart(uint64_t b) const { return kHeader + b * depth * static_cast<uint64_t>(n); }
    uint64_t symbol(uint64_t b, uint64_t i, uint64_t j) const { return blockStart(b) + i * depthOf(b) + j; }
    uint64_t containerSize() const {
        return blocks() == 0 ? 2 * kHeader
                             : blockStart(blocks() - 1) + depthOf(blocks() - 1) * static_cast<uint64_t>(n) + kHeader;
    }
    int t() const { return (n - k) / 2; }
};

// The id of this process, as the system gives it.
uint64_t currentProcessId();
// The name of this host, as the system gives it ("" when it gives none).
std::string currentHostName();

// True when text contains needle; for readable assertions.
bool contains(const std::string& text, const std::string& needle);

}  // namespace clitest
