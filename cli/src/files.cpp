// The parts of files.h that are the same on every platform; files_posix.cpp and
// files_win.cpp hold the system calls.
#include "files.h"

#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "errors.h"
#include "files_platform.h"

namespace ruxrs {

namespace files_detail {

namespace {

#ifdef _WIN32
// Windows accepts both characters, so "a/b\c" splits after the backslash.
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

// The length of the directory part including its last separator (0 for a bare name).
size_t directoryLength(const std::string& path) {
    const size_t sep = path.find_last_of(kSeparators);
#ifdef _WIN32
    // A drive letter without a separator is still a directory part: dropping it would move the
    // temporary file to another drive's current directory.
    if (sep == std::string::npos && path.size() >= 2 && path[1] == ':') return 2;  // "C:name"
#endif
    return sep == std::string::npos ? 0 : sep + 1;
}

}  // namespace

// Drops the trailing separator, so "a/b" gives "a", except where that would change the meaning:
// "/x" must give "/", and on Windows "C:\x" must keep "C:\", as "C:" alone is the drive's current
// directory.
std::string directoryOf(const std::string& path) {
    const size_t len = directoryLength(path);
    if (len == 0) return ".";
    if (len == 1) return path.substr(0, 1);  // the root
#ifdef _WIN32
    if (path[len - 1] == ':' || (len == 3 && path[1] == ':')) return path.substr(0, len);
#endif
    return path.substr(0, len - 1);
}

std::string temporaryPathFor(const std::string& path, uint64_t pid, uint32_t random) {
    const size_t len = directoryLength(path);
    // Room for the longest case: 20 digits, a dash, 8 hexadecimal digits and the final zero make
    // 30.
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "%llu-%08x", static_cast<unsigned long long>(pid),
                  static_cast<unsigned>(random));
    // "out/a.rux" with process 42 and random 0x1f gives "out/.a.rux.ruxrs-42-0000001f".
    // temporaryOwner() parses this form, so the two must change together.
    return path.substr(0, len) + "." + path.substr(len) + ".ruxrs-" + suffix;
}

namespace {

// The process id in a temporary file's name of path's pattern, or 0 if it is not one.
uint64_t temporaryOwner(const std::string& entry, const std::string& prefix) {
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string rest = entry.substr(prefix.size());
    const size_t dash = rest.find('-');
    // At least one and at most 20 digits, the length of the largest 64-bit number, then a dash and
    // exactly 8 more characters: "42-0000001f" has its dash at 2 and a size of 11.
    if (dash == 0 || dash == std::string::npos || dash > 20 || rest.size() != dash + 9) return 0;
    uint64_t pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return 0;
        pid = pid * 10 + static_cast<uint64_t>(rest[i] - '0');
    }
    for (size_t i = dash + 1; i < rest.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(rest[i]))) return 0;
    return pid;
}

// Whether entry is a temporary file of path's pattern from before process ids were in the
// names: ".NAME.ruxrs-XXXXXXXX".
bool unnamedOwner(const std::string& entry, const std::string& prefix) {
    // All eight characters must be hexadecimal, which excludes a dash, so no name fits both this
    // pattern and the one with a process id.
    if (entry.size() != prefix.size() + 8 || entry.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(entry[i]))) return false;
    return true;
}

// A run writes its temporary file all along: one untouched for this long has no writer.
constexpr std::chrono::hours kAbandoned{1};

}  // namespace

// Scans the directory of path once and decides for each regular file by its name alone whether it
// belongs to path, then by its process or its age whether it is left over.
void removeStaleTemporaries(const std::string& path) {
    const size_t len = directoryLength(path);
    // Appended, not built with "." + ...: gcc 12 at -O3 draws a false -Wrestrict from that.
    const std::string prefix = std::string(".").append(path, len).append(".ruxrs-");
    const uint64_t self = currentProcess();
    std::error_code ec;
    // Going through char8_t makes the path read as UTF-8 on every platform, not in the system's
    // narrow encoding.
    const std::filesystem::path dir = std::filesystem::path(std::u8string(
        reinterpret_cast<const char8_t*>(directoryOf(path).c_str())));
    // If the directory cannot be opened, ec takes the error and the loop has nothing to visit.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::u8string name8 = e.path().filename().u8string();
        const std::string name(name8.begin(), name8.end());
        std::error_code ignored;
        if (!e.is_regular_file(ignored)) continue;
        const uint64_t pid = temporaryOwner(name, prefix);
        // This process is excluded, since it may have another temporary file for the same path
        // open.
        bool stale = pid != 0 && pid != self && processGone(pid);
        if (pid == 0 && unnamedOwner(name, prefix)) {
            const auto written = std::filesystem::last_write_time(e.path(), ignored);
            // The error is tested first: a failed query returns the smallest time there is, which
            // says nothing about the file's age.
            stale = !ignored && std::filesystem::file_time_type::clock::now() - written > kAbandoned;
        }
        if (stale) std::filesystem::remove(e.path(), ignored);
    }
}

uint32_t randomValue() {
    static std::random_device rd;
    return static_cast<uint32_t>(rd());
}

// Both the variable and the limit are read once, on first use; the running total is shared by all
// threads.
bool roomFor(size_t count) {
    static const char* const limitText = std::getenv("RUXRS_TEST_DISK_FULL_AFTER");
    if (limitText == nullptr) return true;
    static const uint64_t limit = std::strtoull(limitText, nullptr, 10);
    static std::atomic<uint64_t> written{0};
    // fetch_add returns the total before this call, so count is added again for the comparison.
    // With a limit of 100 and 90 bytes counted, 20 more give 110 and are refused. Refused bytes
    // stay in the total, so a later write of 5 fails too.
    return written.fetch_add(count) + count <= limit;
}

std::string alreadyExists(const std::string& name) {
    return name + " already exists: refusing to overwrite it (use --force to replace it)";
}

}  // namespace files_detail

namespace {

// The u8string constructor fixes the encoding as UTF-8; utf8Of() is the way back.
std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

}  // namespace

std::string displayName(const std::string& path, bool isOutput) {
    if (path == "-") return isOutput ? "standard output" : "standard input";
    return "'" + path + "'";
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is missing still counts as
    // an existing file. A status that cannot be read counts as no file.
    const auto st = std::filesystem::symlink_status(fsPath(path), ec);
    return !ec && st.type() != std::filesystem::file_type::not_found &&
           st.type() != std::filesystem::file_type::none;
}

uint64_t fileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(fsPath(path), ec);
    if (ec) throw ToolError(displayName(path) + ": cannot examine: " + ec.message());
    return static_cast<uint64_t>(size);
}

std::string makeScratchDirectory(const std::string& stem) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) throw ToolError("cannot find the temporary directory: " + ec.message());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x",
                      static_cast<unsigned>(files_detail::randomValue()));
        const std::filesystem::path dir = base / fsPath(stem + suffix);
        // An existing directory of that name gives false without an error, and the loop tries
        // another random suffix. Only a real error ends it early.
        if (std::filesystem::create_directory(dir, ec)) {
            // Replaces the default mode, which may let others in, with access for the owner only.
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
            return utf8Of(dir);
        }
        if (ec) throw ToolError("cannot make a directory in " + displayName(utf8Of(base)) + ": " +
                                ec.message());
    }
    // Reached only when all 100 names were taken.
    throw ToolError("cannot make a directory in " + displayName(utf8Of(base)));
}

// The short form sets force and gives no size, then leaves all the work to the constructor with
// options.
Output::Output(const std::string& path, const Input* input)
    : Output(path, input, OutputOptions{.force = true, .size = std::nullopt}) {}

}  // namespace ruxrs
