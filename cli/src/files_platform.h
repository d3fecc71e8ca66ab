// What the platform files of files.h share: names derived from an output's path and the
// messages both give.
#pragma once

#include <cstdint>
#include <string>

namespace ruxrs::files_detail {

// The directory part of a path ("." for a bare name), as messages and directory flushes
// use it. Windows separators and drive letters count on Windows.
std::string directoryOf(const std::string& path);
// A temporary file's name beside path: ".NAME.ruxrs-XXXXXXXX" in path's directory.
std::string temporaryPathFor(const std::string& path, uint32_t random);
// A fresh random value for temporary names.
uint32_t randomValue();
// The refusal of an existing output without --force.
std::string alreadyExists(const std::string& name);

// The interrupt handlers' list of temporary files to remove: a few outputs may be open at
// once. Each platform file keeps the names in the system's own characters.
inline constexpr int kTempSlots = 8;

}  // namespace ruxrs::files_detail
