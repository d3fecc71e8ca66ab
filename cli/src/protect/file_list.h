// The files a recovery file protects, from the names given to `ruxrs create`: files as
// named, and with --recursive the regular files of the directories named, their
// subdirectories included; and each file's name in the set, relative to the recovery
// file's directory.
#pragma once

#include <string>
#include <vector>

namespace ruxrs {

// The files named, in the order given; ToolError for a directory among them (it takes
// --recursive).
std::vector<std::string> listedFiles(const std::vector<std::string>& names);

// The files named, and in place of each directory the regular files of its tree in byte
// order of their paths (symbolic links inside not followed), leaving out the recovery file
// itself and the tool's temporary files; ToolError when a directory holds no file.
std::vector<std::string> filesAndTrees(const std::vector<std::string>& names, const std::string& recovery);

// The recovery file `ruxrs create` writes for name without -o: name + ".rux", a
// directory's beside it (its trailing separators dropped).
std::string defaultRecoveryName(const std::string& name);

// The name of file relative to the directory of recovery, "/"-separated; throws ToolError
// when file is not in that directory or below it.
std::string nameInSet(const std::string& file, const std::string& recovery);

}  // namespace ruxrs
