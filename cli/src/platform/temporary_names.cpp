// The names of outputs' temporary files, ".NAME.ruxrs-HOST-PID-XXXXXXXX", and the removal
// of those that runs which were killed left behind (files_platform.h).
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files.h"
#include "platform/files_platform.h"

namespace ruxrs::files_detail {

std::string hostTag(const std::string& hostName) {
    std::string tag = hostName.substr(0, kHostTagLength);
    for (char& c : tag)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') c = '_';
    return tag.empty() ? "unnamed" : tag;
}

const std::string& thisHost() {
    static const std::string tag = hostTag(hostName());
    return tag;
}

std::string temporaryPathFor(const std::string& path, const std::string& host, uint64_t pid,
                             uint32_t random) {
    const size_t len = directoryLength(path);
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "-%llu-%08x", static_cast<unsigned long long>(pid),
                  static_cast<unsigned>(random));
    return path.substr(0, len).append(".").append(path, len).append(".ruxrs-").append(host).append(suffix);
}

namespace {

// Who wrote a temporary file, as far as its name tells: nothing (not a temporary file of
// the output's pattern), only that it came from before process ids were in the names
// (".NAME.ruxrs-XXXXXXXX"), its process (".NAME.ruxrs-PID-XXXXXXXX", before the host was
// in them), or its host and process.
struct TemporaryOwner {
    enum class Kind { NotOne, Unnamed, ProcessOnly, HostAndProcess };
    Kind kind = Kind::NotOne;
    std::string host;
    uint64_t pid = 0;
};

bool allHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// A process id in decimal, 1 to 19 digits (so that it fits).
bool readProcess(std::string_view s, uint64_t& pid) {
    if (s.empty() || s.size() > 19) return false;
    pid = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        pid = pid * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// The owner in a directory entry's name; prefix is ".NAME.ruxrs-" of the output.
TemporaryOwner ownerOf(const std::string& entry, const std::string& prefix) {
    using Kind = TemporaryOwner::Kind;
    TemporaryOwner owner;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return owner;
    const std::string_view rest = std::string_view(entry).substr(prefix.size());
    if (rest.size() == 8 && allHex(rest)) {
        owner.kind = Kind::Unnamed;
        return owner;
    }
    // Then "-XXXXXXXX" at the end, and before it PID or HOST-PID (HOST may hold dashes).
    if (rest.size() < 10 || rest[rest.size() - 9] != '-' || !allHex(rest.substr(rest.size() - 8))) return owner;
    const std::string_view head = rest.substr(0, rest.size() - 9);
    const size_t dash = head.rfind('-');
    if (dash == std::string_view::npos) {
        if (readProcess(head, owner.pid)) owner.kind = Kind::ProcessOnly;
    } else if (dash > 0 && dash <= kHostTagLength && readProcess(head.substr(dash + 1), owner.pid)) {
        owner.host = std::string(head.substr(0, dash));
        owner.kind = Kind::HostAndProcess;
    }
    return owner;
}

// A run writes its temporary file all along: one untouched for this long has no writer.
constexpr std::chrono::hours kAbandoned{1};

bool abandoned(const std::filesystem::path& p) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(p, ec);
    return !ec && std::filesystem::file_time_type::clock::now() - written > kAbandoned;
}

// Whether the run that wrote the temporary file p is over. A process is looked up on this
// host only; names that do not say the host are judged by their age.
bool isStale(const TemporaryOwner& owner, const std::filesystem::path& p) {
    switch (owner.kind) {
        case TemporaryOwner::Kind::HostAndProcess:
            return owner.host == thisHost() && owner.pid != currentProcess() && processGone(owner.pid);
        case TemporaryOwner::Kind::ProcessOnly:
        case TemporaryOwner::Kind::Unnamed: return abandoned(p);
        default: return false;
    }
}

}  // namespace

void removeStaleTemporaries(const std::string& path) {
    const size_t len = directoryLength(path);
    // Appended, not built with "." + ...: gcc 12 at -O3 draws a false -Wrestrict from that.
    const std::string prefix = std::string(".").append(path, len).append(".ruxrs-");
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fsPath(directoryOf(path)), ec)) {
        std::error_code ignored;
        if (!e.is_regular_file(ignored)) continue;
        if (isStale(ownerOf(utf8Of(e.path().filename()), prefix), e.path()))
            std::filesystem::remove(e.path(), ignored);
    }
}

}  // namespace ruxrs::files_detail
