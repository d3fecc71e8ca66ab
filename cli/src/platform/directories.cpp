// Directory listings through std::filesystem, which takes and gives the system's own
// names on every platform (UTF-16 on Windows); fsPath and utf8Of convert them.
#include "platform/directories.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/files.h"

namespace ruxrs {

namespace fs = std::filesystem;

namespace {

// The path of an entry found in dir, as dir was written joined by "/" with the entry's name.
std::string joined(const std::string& dir, const fs::path& name) {
    std::string p = dir;
    if (!p.empty() && p.back() != '/' && p.back() != '\\') p += '/';
    return p.append(utf8Of(name));
}

// The regular files and the subdirectories directly in dir; false when it cannot be read.
bool listOne(const std::string& dir, std::vector<std::string>& files, std::vector<std::string>* subdirs,
             std::error_code& ec) {
    fs::directory_iterator it(fsPath(dir), ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        const fs::file_status st = it->symlink_status(ignored);
        if (fs::is_regular_file(st)) files.push_back(joined(dir, it->path().filename()));
        else if (fs::is_directory(st) && subdirs != nullptr) subdirs->push_back(joined(dir, it->path().filename()));
    }
    return !ec;
}

}  // namespace

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(fsPath(path), ec);
}

std::vector<std::string> regularFilesUnder(const std::string& dir) {
    std::vector<std::string> files, pending{dir};
    while (!pending.empty()) {
        const std::string d = pending.back();
        pending.pop_back();
        std::error_code ec;
        if (!listOne(d, files, &pending, ec))
            throw ToolError(displayName(d) + ": cannot list the directory: " + ec.message());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> regularFilesIn(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    if (!listOne(dir, files, nullptr, ec)) files.clear();
    std::sort(files.begin(), files.end());
    return files;
}

bool isTemporaryName(const std::string& entryName) {
    const size_t at = entryName.rfind(".ruxrs-");
    return entryName.size() > 1 && entryName[0] == '.' && at != std::string::npos && at > 1 &&
           entryName.size() >= at + 7 + 8;
}

}  // namespace ruxrs
