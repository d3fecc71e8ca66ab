// The words of a restore's report: what `ruxrs verify`, `repair` and `decode` print, all made
// from the one RestoreReport, and the exit status that goes with it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "commands/cli_args.h"
#include "repair/restore.h"

namespace ruxrs {

// Ranges of the data that could not be restored, listed before the rest are summed up.
inline constexpr size_t kRangesShown = 20;

// What a restore came to, as its result line says it and the exit status follows from it.
enum class Outcome {
    Intact,               // nothing was damaged (decode: the output is exact)
    RecoveryFileDamaged,  // the files are intact; the recovery file itself is damaged
    Repairable,           // verify: damaged, and every byte can be restored
    Repaired,             // repair, decode: damaged, and every output is exact (checked)
    NotRestored,          // some ranges cannot be restored exactly
    AnotherFile,          // a file is not the one the recovery file protects
    NotReplaced,          // repair: some damaged file was not replaced
};

Outcome outcomeOf(const RestoreReport& r, Command command);
int exitStatusOf(Outcome o);
// "intact", "repaired", "not restored", ...: the outcome's name in --json documents.
const char* outcomeName(Outcome o);

// What became of one file of a recovery file (or the data of a container), one of "intact",
// "damaged", "repaired", "not restored", "missing", "another file".
const char* fileStatus(const RestoreReport& r, const RestoreReport::FileState& f);

// What became of one volume of a split recovery file: "found", "missing" or "not used";
// and, for one not found, the line that says which it is and what that costs
// ("'SET.vol3-of-4.rux': missing: its parity slices count as lost"); "" for one found.
const char* volumeStatus(const RestoreReport::VolumeState& v);
std::string volumeText(const RestoreReport& r, const RestoreReport::VolumeState& v);

// Prints the report; returns the exit status. unrestored: what the command did with the
// ranges it could not restore ("the output was written with ..."); removed: the files
// repair -p removed after it.
int printReport(std::FILE* to, const RestoreReport& r, const ReportOptions& o, const char* unrestored,
                const std::vector<std::string>& removed = {});

// "12345 bytes (12.3 kB)" style sizes.
std::string bytesText(uint64_t bytes);
// "RS(255,223), +14.35 %, slices of 9404 bytes".
std::string codeText(int n, int k, uint32_t slice);

}  // namespace ruxrs
