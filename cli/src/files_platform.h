// What the platform files of files.h share: names derived from an output's path and the
// messages both give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ruxrs::files_detail {

// The directory part of a path ("." for a bare name), as messages and directory flushes
// use it. Windows separators and drive letters count on Windows.
std::string directoryOf(const std::string& path);
// A temporary file's name beside path: ".NAME.ruxrs-PID-XXXXXXXX" in path's directory, PID
// the process writing it (in decimal), XXXXXXXX random hexadecimal digits.
std::string temporaryPathFor(const std::string& path, uint64_t pid, uint32_t random);
// Removes the temporary files that runs of this tool for the same path left behind when
// they were killed: only names of exactly that pattern for that path, and only those whose
// process no longer exists (or, named before the process id was in the names, untouched for
// an hour). Nothing else is touched; a name that cannot be removed stays.
void removeStaleTemporaries(const std::string& path);
// This process's id, and whether a process of that id is gone (false when in doubt).
uint64_t currentProcess();
bool processGone(uint64_t pid);
// A fresh random value for temporary names.
uint32_t randomValue();
// The refusal of an existing output without --force.
std::string alreadyExists(const std::string& name);

// A stand-in for a full disk, for the tests: with RUXRS_TEST_DISK_FULL_AFTER=N in the
// environment, writing to output files fails as on a full disk once N bytes have been
// written to them in all. Whether these count bytes may be written.
bool roomFor(size_t count);

// The interrupt handlers' list of temporary files to remove: a few outputs may be open at
// once. Each platform file keeps the names in the system's own characters.
inline constexpr int kTempSlots = 64;

}  // namespace ruxrs::files_detail
