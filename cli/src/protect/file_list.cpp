/*
 * Turns the names given to create into the list of files to protect, then into their names in the
 * set. createRecoveryFile calls either listedFiles or filesAndTrees, then nameInSet on each path
 * returned. No state is kept between calls; paths are compared only once made absolute and
 * resolved, and a name that cannot be used ends in a ToolError.
 */
#include "protect/file_list.h"

#include <filesystem>
#include <system_error>

#include "format/records.h"
#include "platform/directories.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace ruxrs {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuseDirectory(const std::string& name) {
    throw ToolError(displayName(name) + " is a directory: give --recursive (-R) to protect the files in it");
}

// The same file, by its path made absolute and its links and ".." resolved.
fs::path resolved(const std::string& path) {
    std::error_code ec;
    // weakly_canonical accepts a path whose last parts do not exist, so a recovery file not yet
    // written resolves too.
    const fs::path p = fs::weakly_canonical(fs::absolute(fsPath(path)), ec);
    return ec ? fs::absolute(fsPath(path)) : p;
}

}  // namespace

std::vector<std::string> listedFiles(const std::vector<std::string>& names) {
    for (const std::string& n : names)
        if (isDirectory(n)) refuseDirectory(n);
    return names;
}

std::vector<std::string> filesAndTrees(const std::vector<std::string>& names, const std::string& recovery) {
    const fs::path own = resolved(recovery);
    std::vector<std::string> files;
    for (const std::string& n : names) {
        if (!isDirectory(n)) {
            files.push_back(n);
            continue;
        }
        size_t found = 0;
        for (const std::string& f : regularFilesUnder(n)) {
            // Comparing resolved paths leaves out the recovery file however its path is spelled;
            // files named directly skip this test.
            if (isTemporaryName(utf8Of(fsPath(f).filename())) || resolved(f) == own) continue;
            files.push_back(f);
            ++found;
        }
        // Counted after the exclusions, so a directory holding only the recovery file is refused
        // too.
        if (found == 0) throw ToolError(displayName(n) + ": no regular file in the directory or below it");
    }
    return files;
}

std::string defaultRecoveryName(const std::string& name) {
    // "photos//" gives "photos.rux"; a lone "/" is kept and gives "/.rux".
    std::string base = name;
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    return base.append(".rux");
}

std::string nameInSet(const std::string& file, const std::string& recovery) {
    std::error_code ec;
    const fs::path dir = fs::weakly_canonical(fs::absolute(fsPath(recovery)).parent_path(), ec);
    const fs::path f = fs::weakly_canonical(fs::absolute(fsPath(file)), ec);
    const fs::path rel = f.lexically_relative(dir);
    const std::u8string generic = rel.generic_u8string();
    const std::string name(generic.begin(), generic.end());
    // The second call resets ec, but a failure in the first leaves dir empty, which makes rel
    // empty.
    if (ec || rel.empty() || !unsafeNameProblem(name).empty())
        throw ToolError(displayName(file) + " is not in the directory of " +
                        displayName(recovery, true) +
                        " or below it: a recovery file protects files beside it");
    return name;
}

}  // namespace ruxrs
