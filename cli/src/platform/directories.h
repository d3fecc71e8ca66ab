// Listing directories: the regular files of one directory, or of a whole tree, by their
// UTF-8 paths (on Windows the system's UTF-16 names converted), in byte order of their
// paths. Symbolic links met inside are not followed, and neither they nor devices, pipes
// or sockets are listed.
#pragma once

#include <string>
#include <vector>

namespace ruxrs {

// Whether path names a directory (a link named by path itself is followed).
bool isDirectory(const std::string& path);

// The regular files in dir and in its subdirectories, as dir joined with their names by
// "/", sorted byte by byte; ToolError when a directory of the tree cannot be read.
std::vector<std::string> regularFilesUnder(const std::string& dir);

// The regular files directly in dir, sorted the same way; none when it cannot be read.
std::vector<std::string> regularFilesIn(const std::string& dir);

// Whether a directory entry's name has the pattern of the tool's temporary files
// (".NAME.ruxrs-...", platform/temporary_names.cpp).
bool isTemporaryName(const std::string& entryName);

}  // namespace ruxrs
