// The words of a restore's report: what `ruxrs verify`, `repair` and `decode` print, all made
// from the one RestoreReport, and the exit status that goes with it.
#pragma once

#include <cstdio>
#include <string>

#include "cli_args.h"
#include "restore.h"

namespace ruxrs {

// Ranges of the data that could not be restored, listed before the rest are summed up.
inline constexpr size_t kRangesShown = 20;

// Prints the report; returns the exit status. unrestored: what the command did with the
// ranges it could not restore ("the output was written with ...").
int printReport(std::FILE* to, const RestoreReport& r, const Arguments& a, const char* unrestored);

// "12345 bytes (12.3 kB)" style sizes.
std::string bytesText(uint64_t bytes);
// "RS(255,223), +14.35 %, slices of 9404 bytes".
std::string codeText(int n, int k, uint32_t slice);

}  // namespace ruxrs
