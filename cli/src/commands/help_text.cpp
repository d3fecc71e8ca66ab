// The help texts of the command line: one for each sub-command and the overview, made of
// the parts that several of them share.
#include <initializer_list>
#include <string>

#include "commands/cli_args.h"

namespace ruxrs {

namespace {

// Options every command takes.
const char* const kCommon =
    "  -m, --memory-limit MIB  the most the region buffers may take, in MiB\n"
    "                     (default 64; see Memory below)\n"
    "  -j, --threads T    worker threads (default: one per processor)\n"
    "  -q, --quiet        no progress bar and no summary; errors, warnings and\n"
    "                     unrepaired ranges are still printed\n"
    "  -v, --verbose      a line for every file and every damaged region besides\n"
    "                     the summary (not with -q)\n"
    "      --json         one JSON document of the result on standard output (on\n"
    "                     standard error when the data goes to standard output),\n"
    "                     every range listed, errors too; no text report\n"
    "                     (cli/JSON.md)\n"
    "  -h, --help         this text\n";

// The code of create and encode.
const char* const kCode =
    "  -r, --redundancy PERCENT  parity as a share of the data, 1...100 (default 14:\n"
    "                     RS(255,223): +14.35 % of parity, about +16.6 % with\n"
    "                     the checks and records, +17.7 % in a recovery file)\n"
    "  -n N, -k K         the code itself: N slices per codeword group of which K\n"
    "                     carry data (2 <= N <= 255, 1 <= K < N)\n"
    "  -s, --slice-size BYTES  the slice size, 1 to 65536 bytes, with K (KiB) or M\n"
    "                     (MiB) after the number if wanted (64K); smaller for data\n"
    "                     that fills less than one region (default: chosen from the\n"
    "                     size, regions of equal size with slices of up to 64 KiB)\n";

// The decoder of verify, repair and decode.
const char* const kDecoder =
    "      --decoder bm|ee  Berlekamp-Massey (bm, default) or extended Euclid (ee);\n"
    "                     both repair the same damage\n";

// The outputs of create, encode and decode.
const char* const kForce =
    "  -f, --force        replace an existing output file (by default ruxrs refuses\n"
    "                     to overwrite anything)\n";

// What the code repairs.
const char* const kReach =
    "The data is cut into regions of K data slices (223 by default) of up to 64 KiB\n"
    "(-s); each slice is hashed (XXH128), each of its 512-byte sectors checked, and\n"
    "every byte column of a region is a Reed-Solomon codeword over its slices.\n"
    "Damage the checks locate costs each column one parity byte per slice whose\n"
    "sector there is damaged; damage they cannot locate (scattered bytes in every\n"
    "sector) is corrected as errors, (N-K)/2 per codeword. With the defaults a\n"
    "region repairs a burst of about 1.8 MiB, or bad sectors scattered up to about\n"
    "40 % of its parity; bytes inserted or deleted anywhere are found again by the\n"
    "slices' fingerprints. The header, records and names are stored several times,\n"
    "far apart.\n";

// What the memory limit bounds.
const char* const kMemory =
    "Memory: create and encode keep three regions in flight (one read, one coded,\n"
    "one written) of N slices each: 48 MiB with the default code and 64 KiB slices.\n"
    "A memory limit below what the slices need makes the chosen slices smaller, and\n"
    "refuses a -s that does not fit. Verify, repair and decode keep two regions in\n"
    "flight besides the window searched for moved slices (a region and 4 MiB on\n"
    "either side): 56 MiB at most; below that, one region at a time; a file whose\n"
    "regions do not fit even so is refused, with the limit it needs.\n";

// What the reports of verify, repair and decode count.
const char* const kReport =
    "The report counts every damaged slice once: found moved, rebuilt, or not\n"
    "restored; and the damaged headers and records. A repair that succeeded still\n"
    "says what it repaired.\n";

// How outputs are written.
const char* const kTemporaries =
    "Outputs are written to a hidden temporary file beside them,\n"
    ".NAME.ruxrs-HOST-PID-XXXXXXXX, flushed to disk and renamed when complete. An\n"
    "interrupted run removes it; one left by a run that was killed is removed by\n"
    "the next run on the same HOST for the same NAME once process PID is gone\n"
    "(another host's is left alone; one of an earlier version, without HOST, once\n"
    "untouched for an hour).\n";

// How verify and repair find files that were renamed or moved.
const char* const kFoundAgain =
    "A file missing under its name, or holding almost none of its slices, is looked\n"
    "for by content: up to 8 of its slices, spread over it, by their hashes, in\n"
    "the OTHER files named, in the set's other files that are not intact and, for\n"
    "a missing file, in the files of the set's directories; reported as 'NAME\n"
    "found as OTHER'. Each file looked in costs at most 8 reads of a slice and\n"
    "512 KiB around it, one at a time in memory.\n";

// The exit statuses.
const char* const kExits =
    "Exit status:\n"
    "  0  done and checked: the data is exactly the original (verify: intact; a\n"
    "     damaged recovery file beside intact files is reported, with status 0)\n"
    "  1  damage: verify found damage (it says whether all of it can be repaired);\n"
    "     repair or decode could not restore everything, and the byte ranges that\n"
    "     are not exact are listed (20 of them, then the rest summed up; all with\n"
    "     --json); or a file is not the one the recovery file protects (another\n"
    "     file under its name: it is said so, and the file is left as it is)\n"
    "  2  usage, format or I/O error: nothing was written or replaced; on a full\n"
    "     disk or a write error the original files are unchanged, and it says so\n";

// The parts one after another.
std::string join(std::initializer_list<const char*> parts) {
    // Nothing is put between the parts. Each shared text ends with its own newline, so one option
    // list can follow another directly, and a blank line appears only where a caller passes "\n"
    // as a part of its own. A shared text that lost its last newline would run into whatever
    // follows it in every help that uses it.
    std::string text;
    // The parts are appended as C strings, so none may be null. The pointers are only read during
    // the call, and the returned string owns its copy of the text.
    for (const char* p : parts) text += p;
    return text;
}

// The options only create takes (-o, -R and the two for volumes) are written out here, while kCode
// is shared with encode and kForce with encode and decode. An option added to a shared text
// therefore shows up in the help of each command that joins it, and belongs there only if all of
// them accept it. optionsOf in json_report.cpp draws the same line: it writes recursive, volumes
// and volume_size for create alone.
std::string createHelp() {
    // The figures in these texts are typed in, not computed, and have to be changed by hand with
    // the defaults. The 14.35 % of parity is 32 parity slices over 223 data slices. The 48 MiB is
    // three regions of 255 slices of 64 KiB, 48960 KiB or 47.8 MiB, rounded up. The upper bound of
    // n - k volumes follows from sharing out the parity: with 32 parity slices, 4 volumes hold 8
    // each and losing one leaves 24, while a 33rd volume would have none to hold.
    return join({"Usage: ruxrs create [options] FILE...\n"
                 "\n"
                 "Writes recovery data for the FILEs beside them, leaving them untouched and\n"
                 "usable: FILE.rux for each FILE, or one NAME.rux for them all with -o. 'ruxrs\n"
                 "verify' checks the files against it, 'ruxrs repair' restores damaged ones in\n"
                 "place. The FILEs must lie in the directory of the recovery file or below it;\n"
                 "their names are kept relative to it. A directory among the FILEs needs -R:\n"
                 "then the regular files of its tree are protected, in byte order of their\n"
                 "paths; symbolic links inside it are not followed, and the recovery file and\n"
                 "the tool's temporary files are left out (without -o, DIR gets DIR.rux).\n"
                 "\n"
                 "Options:\n",
                 kCode, "  -o, --output NAME  one recovery file NAME for all the FILEs\n",
                 "  -R, --recursive    protect the files in the directories named, and below\n",
                 "  --volumes N        split the recovery data into N volumes, 2 ... n - k:\n"
                 "                     NAME.vol1-of-N.rux ... in place of NAME.rux; each holds\n"
                 "                     every N-th parity slice and all the records, so any one\n"
                 "                     verifies and repairs, and one lost costs only its share\n"
                 "  --volume-size SIZE the same, into the fewest volumes of at most SIZE bytes\n"
                 "                     (K, M, G: KiB, MiB, GiB)\n", kForce, kCommon,
                 "\n", kReach, "\n", kMemory, "\n", kTemporaries,
                 "\n"
                 "Example:\n"
                 "  ruxrs create photos.tar        (writes photos.tar.rux)\n"
                 "  ruxrs verify photos.tar.rux\n"
                 "  ruxrs repair photos.tar.rux    (the damaged file is kept as photos.tar.1)\n"
                 "  ruxrs repair -p photos.tar.rux (and, once exact, photos.tar.rux removed)\n"
                 "\n",
                 kExits});
}

// Verify and repair share kFoundAgain because both take OTHER files. The commands enforce one
// limit on that: when the input turns out to be a container, refuseExtraFiles ends the run with an
// error if any OTHER was named. There is no kForce here, as verify writes no file that could
// replace another, and no kTemporaries for the same reason.
std::string verifyHelp() {
    // Literals written under one another without a comma are joined by the compiler into a single
    // part; a comma ends the part, so that a shared text can be put in between. The 56 MiB in
    // kMemory is made up of two regions of 15.9 MiB in flight and the search window, one more
    // region and 4 MiB on either side, 23.9 MiB: together 55.8 MiB, which fits the default limit
    // of 64.
    return join({"Usage: ruxrs verify [options] FILE.rux [OTHER...]\n"
                 "\n"
                 "Checks the files of a recovery file (or the file inside a container) against\n"
                 "their hashes, writing nothing. When something is damaged it works out, by\n"
                 "decoding in memory, whether all of it can be repaired, and lists the byte\n"
                 "ranges that cannot.\n"
                 "\n",
                 kFoundAgain,
                 "\n"
                 "Options:\n",
                 kDecoder, kCommon, "\n", kReport, "\n", kMemory, "\n", kExits});
}

// What repair keeps and removes.
const char* const kRepairFiles =
    "      --no-backup    do not keep the damaged files: each is replaced by its\n"
    "                     repaired copy, and its damaged bytes are gone\n"
    "  -p, --purge        once every file is exactly the original (repaired and\n"
    "                     checked, or found intact), remove the recovery file and\n"
    "                     the backups this run made; never when anything is not\n"
    "                     exact\n";

// kRepairFiles is kept apart from the shared texts because its two options belong to repair alone;
// the JSON document likewise records backup and purge for this command only. What it promises for
// -p is kept in commands.cpp: purgeAllowed lets the removal start only on a successful outcome,
// and purgeAfterRepair takes the backup names from this run's report, so backups the report does
// not name stay where they are.
std::string repairHelp() {
    // The option list is put together from three texts in a row, kDecoder, kRepairFiles and
    // kCommon, without "\n" parts between them, so that it prints as one block. The sections after
    // it are each set off by a blank line.
    return join({"Usage: ruxrs repair [options] FILE.rux [OTHER...]\n"
                 "\n"
                 "Restores the damaged, shortened, lengthened or missing files of a recovery\n"
                 "file in place. Each restored file is written to a temporary file beside it,\n"
                 "checked against its hashes, flushed to disk and renamed over the original\n"
                 "name; the damaged file is kept as FILE.1 (or .2, ...) unless --no-backup.\n"
                 "A file that cannot be restored exactly is left as it is, and its unrepaired\n"
                 "ranges are listed.\n"
                 "A file found under another name is restored under its own name from that\n"
                 "copy, which is left as it is.\n"
                 "\n",
                 kFoundAgain,
                 "\n"
                 "Options:\n",
                 kDecoder, kRepairFiles, kCommon, "\n", kReport, "\n", kMemory, "\n", kTemporaries, "\n",
                 kExits});
}

// Encode takes the same code options as create, so kCode, kReach and kMemory are joined here too
// and the two helps cannot drift apart on them. kReport is left out because it explains the counts
// of damaged slices, which only the commands that check or restore data produce.
std::string encodeHelp() {
    // The "-" described here has a second effect in Run::encode: when the container goes to
    // standard output, the summary moves to standard error, since any text mixed into the stream
    // would become part of the container.
    return join({"Usage: ruxrs encode [options] INPUT OUTPUT\n"
                 "\n"
                 "Writes OUTPUT, a container holding INPUT and its recovery data in one file,\n"
                 "from which 'ruxrs decode' gets INPUT back exactly even after some of the\n"
                 "container was damaged, shortened or lengthened. \"-\" is standard input or\n"
                 "output, read and written region by region in bounded memory (tar c DIR |\n"
                 "ruxrs encode - DIR.rux). (To keep a file usable as it is, use 'ruxrs create'\n"
                 "instead.)\n"
                 "\n"
                 "Options:\n",
                 kCode, kForce, kCommon, "\n", kReach, "\n", kMemory, "\n", kTemporaries, "\n", kExits});
}

// Decode joins both kDecoder and kForce: it corrects damage like verify and repair, and creates an
// output file like create and encode. kFoundAgain is absent because the command takes exactly an
// INPUT and an OUTPUT and searches no other files.
std::string decodeHelp() {
    // The sentence about damage that cannot be repaired matches the note Run::decode passes to the
    // report, that the output was written with the ranges as decoded. Repair behaves differently,
    // leaving such a file as it is, so the two helps must not be given a common wording for this
    // case.
    return join({"Usage: ruxrs decode [options] INPUT OUTPUT\n"
                 "\n"
                 "Repairs the container INPUT and writes the original file to OUTPUT, which is\n"
                 "written to a temporary file, flushed and renamed when done. \"-\" is standard\n"
                 "input or output (the report then goes to standard error). Every restored\n"
                 "slice is checked against its hash: \"exactly the original\" is only said of\n"
                 "a file that passed. When some damage cannot be repaired, OUTPUT is still\n"
                 "written, with the listed byte ranges as decoded, and the exit status is 1.\n"
                 "To standard output (ruxrs decode DIR.rux - | tar x) each region is written\n"
                 "as soon as it is restored, in bounded memory, and the whole data's hash and\n"
                 "length are checked only at the end: what the pipe received came before that\n"
                 "check, so trust it only when the exit status is 0.\n"
                 "\n"
                 "Options:\n",
                 kDecoder, kForce, kCommon, "\n", kReport, "\n", kMemory, "\n", kTemporaries, "\n", kExits});
}

// Options are not listed in the overview; the reader is sent to the help of each command for them,
// so a new option needs no change here, but a new sub-command needs a usage line. The columns are
// aligned with spaces by hand.
std::string overviewHelp() {
    // Only the shared texts that hold for the tool as a whole follow the usage table: what damage
    // the code repairs, what the memory limit bounds and what the exit statuses mean.
    return join({"ruxrs: protect files against corruption with Reed-Solomon codes\n"
                 "\n"
                 "Usage:\n"
                 "  ruxrs create [options] FILE...              recovery data beside the files\n"
                 "  ruxrs verify [options] FILE.rux [OTHER...]  check the files (or a container)\n"
                 "  ruxrs repair [options] FILE.rux [OTHER...]  restore damaged files in place\n"
                 "  ruxrs encode [options] INPUT OUTPUT         a container holding INPUT\n"
                 "  ruxrs decode [options] INPUT OUTPUT         the original out of a container\n"
                 "  ruxrs --version                             versions of the tool and library\n"
                 "  ruxrs COMMAND --help                        help on one command\n"
                 "OTHER: files to look in for protected files that were renamed or moved.\n"
                 "\n",
                 kReach, "\n", kMemory, "\n", kExits});
}

}  // namespace

// The text is built anew on each call, and printing it is left to the caller.
std::string helpText(Command command) {
    switch (command) {
        case Command::Create: return createHelp();
        case Command::Verify: return verifyHelp();
        case Command::Repair: return repairHelp();
        case Command::Encode: return encodeHelp();
        case Command::Decode: return decodeHelp();
        // None, Help and Version end here. So would a command newly added to the enum without a
        // case of its own: it would show the overview, and because of the default the compiler's
        // usual warning about an unhandled enumerator would not appear.
        default: return overviewHelp();
    }
}

}  // namespace ruxrs
