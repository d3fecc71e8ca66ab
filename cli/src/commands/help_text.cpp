// The help texts of the command line: one for each sub-command and the overview, made of
// the parts that several of them share.
#include <initializer_list>
#include <string>

#include "commands/cli_args.h"

namespace ruxrs {

namespace {

// Options every command takes.
const char* const kCommon =
    "  -j, --threads T    worker threads (default: one per processor)\n"
    "  -q, --quiet        no progress bar and no summary; errors, warnings and\n"
    "                     unrepaired ranges are still printed\n"
    "      --json         one JSON document of the result on standard output (on\n"
    "                     standard error when the data goes to standard output),\n"
    "                     every range listed, errors too; no text report\n"
    "                     (cli/JSON.md)\n"
    "  -h, --help         this text\n";

// The code of create and encode.
const char* const kCode =
    "  -r PERCENT         parity as a share of the data, 1...100 (default 14:\n"
    "                     RS(255,223): +14.35 % of parity, about +16.6 % with\n"
    "                     the checks and records)\n"
    "  -n N, -k K         the code itself: N slices per codeword group of which K\n"
    "                     carry data (2 <= N <= 255, 1 <= K < N)\n";

// The decoder of verify, repair and decode.
const char* const kDecoder =
    "      --decoder bm|ee  Berlekamp-Massey (bm, default) or extended Euclid (ee);\n"
    "                     both repair the same damage\n";

// The outputs of create, encode and decode.
const char* const kForce =
    "  -f, --force        replace an existing output file (by default ruxrs refuses\n"
    "                     to overwrite anything)\n";

// What the code repairs, and the memory it takes.
const char* const kReach =
    "The data is cut into regions of up to 223 slices of up to 64 KiB; each slice is\n"
    "hashed (XXH128), each of its 512-byte sectors checked, and every byte column of\n"
    "a region is a Reed-Solomon codeword over its slices. Damage the checks locate\n"
    "costs each column one parity byte per slice whose sector there is damaged;\n"
    "damage they cannot locate (scattered bytes in every sector) is corrected as\n"
    "errors, (N-K)/2 per codeword. With the defaults a region repairs a burst of\n"
    "about 1.8 MiB, or bad sectors scattered up to about 40 % of its parity; bytes\n"
    "inserted or deleted anywhere are found again by the slices' fingerprints. The\n"
    "header, records and names are stored several times, far apart. Memory: at\n"
    "most about 64 MiB (three regions in flight, or two and the bytes searched for\n"
    "moved slices), whatever the file's size.\n";

// What the reports of verify, repair and decode count.
const char* const kReport =
    "The report counts every damaged slice once: found moved, rebuilt, or not\n"
    "restored; and the damaged headers and records. A repair that succeeded still\n"
    "says what it repaired.\n";

// How outputs are written.
const char* const kTemporaries =
    "Outputs are written to a hidden temporary file beside them,\n"
    ".NAME.ruxrs-HOST-PID-X, flushed to disk and renamed when complete. An\n"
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
    std::string text;
    for (const char* p : parts) text += p;
    return text;
}

std::string createHelp() {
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
                 "  -R, --recursive    protect the files in the directories named, and below\n", kForce, kCommon,
                 "\n", kReach, "\n", kTemporaries,
                 "\n"
                 "Example:\n"
                 "  ruxrs create photos.tar        (writes photos.tar.rux)\n"
                 "  ruxrs verify photos.tar.rux\n"
                 "  ruxrs repair photos.tar.rux    (the damaged file is kept as photos.tar.1)\n"
                 "\n",
                 kExits});
}

std::string verifyHelp() {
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
                 kDecoder, kCommon, "\n", kReport, "\n", kExits});
}

std::string repairHelp() {
    return join({"Usage: ruxrs repair [options] FILE.rux [OTHER...]\n"
                 "\n"
                 "Restores the damaged, shortened, lengthened or missing files of a recovery\n"
                 "file in place. Each restored file is written to a temporary file beside it,\n"
                 "checked against its hashes, flushed to disk and renamed over the original\n"
                 "name; the damaged file is kept as FILE.1 (or .2, ...). A file that cannot be\n"
                 "restored exactly is left as it is, and its unrepaired ranges are listed.\n"
                 "A file found under another name is restored under its own name from that\n"
                 "copy, which is left as it is.\n"
                 "\n",
                 kFoundAgain,
                 "\n"
                 "Options:\n",
                 kDecoder, kCommon, "\n", kReport, "\n", kTemporaries, "\n", kExits});
}

std::string encodeHelp() {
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
                 kCode, kForce, kCommon, "\n", kReach, "\n", kTemporaries, "\n", kExits});
}

std::string decodeHelp() {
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
                 kDecoder, kForce, kCommon, "\n", kReport, "\n", kTemporaries, "\n", kExits});
}

std::string overviewHelp() {
    return join({"ruxrs: protect files against corruption with Reed-Solomon codes\n"
                 "\n"
                 "Usage:\n"
                 "  ruxrs create [options] FILE...       recovery data beside the files\n"
                 "  ruxrs verify [options] FILE.rux      check the files (or a container)\n"
                 "  ruxrs repair [options] FILE.rux      restore damaged files in place\n"
                 "  ruxrs encode [options] INPUT OUTPUT  a container holding INPUT\n"
                 "  ruxrs decode [options] INPUT OUTPUT  the original out of a container\n"
                 "  ruxrs --version                      versions of the tool and the library\n"
                 "  ruxrs COMMAND --help                 help on one command\n"
                 "\n",
                 kReach, "\n", kExits});
}

}  // namespace

std::string helpText(Command command) {
    switch (command) {
        case Command::Create: return createHelp();
        case Command::Verify: return verifyHelp();
        case Command::Repair: return repairHelp();
        case Command::Encode: return encodeHelp();
        case Command::Decode: return decodeHelp();
        default: return overviewHelp();
    }
}

}  // namespace ruxrs
