#include "cli_args.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "errors.h"
#include "format.h"

namespace ruxrs {

namespace {

[[noreturn]] void usageError(Command c, const std::string& message) {
    std::string where = c == Command::None ? "ruxrs" : std::string("ruxrs ") + commandName(c);
    throw ToolError(message + " (see '" + where + " --help')");
}

long long parseNumber(Command c, const std::string& option, const std::string& text,
                      long long low, long long high) {
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || *end != '\0' || errno != 0 || v < low || v > high)
        usageError(c, "option " + option + " needs a whole number from " + std::to_string(low) +
                          " to " + std::to_string(high) + ", not '" + text + "'");
    return v;
}

Command commandOf(const std::string& s) {
    for (Command c : {Command::Create, Command::Verify, Command::Repair, Command::Encode,
                      Command::Decode})
        if (s == commandName(c)) return c;
    return Command::None;
}

}  // namespace

const char* commandName(Command c) {
    switch (c) {
        case Command::Create: return "create";
        case Command::Verify: return "verify";
        case Command::Repair: return "repair";
        case Command::Encode: return "encode";
        case Command::Decode: return "decode";
        default: return "";
    }
}

Arguments parseArguments(int argc, char** argv) {
    Arguments a;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) usageError(Command::None, "no command given");
    const std::string& first = args[0];
    if (first == "-h" || first == "--help" || first == "help") {
        a.command = Command::Help;
        if (args.size() > 1) a.helpFor = commandOf(args[1]);
        return a;
    }
    if (first == "-V" || first == "--version") {
        a.command = Command::Version;
        return a;
    }
    a.command = commandOf(first);
    if (a.command == Command::None) usageError(Command::None, "unknown command '" + first + "'");
    const Command c = a.command;
    const bool protects = c == Command::Create || c == Command::Encode;
    const bool restores = c == Command::Verify || c == Command::Repair || c == Command::Decode;
    const bool writes = c == Command::Create || c == Command::Encode || c == Command::Decode;

    bool optionsEnded = false, percentGiven = false, nGiven = false, kGiven = false;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            a.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --name=value and -xVALUE forms, then --name value and -x value.
        std::string name = arg, value;
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                hasValue = true;
            }
        } else if (arg.size() > 2) {
            name = arg.substr(0, 2);
            value = arg.substr(2);
            hasValue = true;
        }
        const auto takeValue = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= args.size()) usageError(c, "option " + name + " needs a value");
            return args[++i];
        };
        const auto flag = [&]() {
            if (hasValue) usageError(c, "option " + name + " takes no value");
        };
        if (name == "-h" || name == "--help") {
            flag();
            a.helpFor = c;
            a.command = Command::Help;
            return a;
        } else if (protects && (name == "-r" || name == "--redundancy")) {
            a.k = kForPercent(static_cast<int>(parseNumber(c, name, takeValue(), 1, 100)));
            a.n = 255;
            percentGiven = true;
        } else if (protects && name == "-n") {
            a.n = static_cast<int>(parseNumber(c, name, takeValue(), 2, 255));
            nGiven = true;
        } else if (protects && name == "-k") {
            a.k = static_cast<int>(parseNumber(c, name, takeValue(), 1, 254));
            kGiven = true;
        } else if (c == Command::Create && (name == "-o" || name == "--output")) {
            a.output = takeValue();
        } else if (restores && name == "--decoder") {
            const std::string v = takeValue();
            if (v == "bm") a.decoder = DecoderKind::BerlekampMassey;
            else if (v == "ee") a.decoder = DecoderKind::ExtendedEuclid;
            else usageError(c, "option --decoder takes bm or ee, not '" + v + "'");
        } else if (name == "-j" || name == "--threads") {
            a.threads = static_cast<unsigned>(parseNumber(c, name, takeValue(), 1, 1024));
        } else if (writes && (name == "-f" || name == "--force")) {
            flag();
            a.force = true;
        } else if (name == "-q" || name == "--quiet") {
            flag();
            a.quiet = true;
        } else {
            usageError(c, "unknown option '" + arg + "'");
        }
    }
    if (percentGiven && (nGiven || kGiven))
        usageError(c, "give either -r or -n and -k, not both");
    if (nGiven != kGiven) usageError(c, "-n and -k go together");
    if (a.k >= a.n)
        usageError(c, "-k (" + std::to_string(a.k) + ") must be smaller than -n (" +
                          std::to_string(a.n) + ")");
    a.codeGiven = percentGiven || nGiven || kGiven;
    if (protects && a.n - a.k == 1)
        a.warnings.push_back("with n - k = 1 the code only rebuilds one damaged slice per region and "
                             "corrects no damage that the slice hashes cannot locate");
    switch (c) {
        case Command::Create:
            if (a.files.empty()) usageError(c, "expects the files to protect");
            break;
        case Command::Verify:
        case Command::Repair:
            if (a.files.size() != 1)
                usageError(c, "expects one recovery file or container, got " +
                                  std::to_string(a.files.size()) + " file names");
            break;
        default:
            if (a.files.size() != 2)
                usageError(c, "expects INPUT and OUTPUT, got " + std::to_string(a.files.size()) +
                                  " file names");
            if (a.files[0] == a.files[1] && a.files[0] != "-")
                usageError(c, "INPUT and OUTPUT are the same file");
            break;
    }
    return a;
}

std::string helpText(Command command) {
    const std::string common =
        "  -j, --threads T    worker threads (default: one per processor)\n"
        "  -q, --quiet        no progress bar and no summary; errors, warnings and\n"
        "                     unrepaired ranges are still printed\n"
        "  -h, --help         this text\n";
    const std::string code =
        "  -r PERCENT         parity as a share of the data, 1...100 (default 14:\n"
        "                     RS(255,223), +14.35 %)\n"
        "  -n N, -k K         the code itself: N slices per codeword group of which K\n"
        "                     carry data (2 <= N <= 255, 1 <= K < N)\n";
    const std::string report =
        "The report counts every damaged slice once: found moved, rebuilt, or not\n"
        "restored; and the damaged headers and records. A repair that succeeded still\n"
        "says what it repaired.\n";
    const std::string temporaries =
        "Outputs are written to a hidden temporary file beside them, .NAME.ruxrs-PID-X,\n"
        "flushed to disk and renamed when complete. An interrupted run removes it; one\n"
        "left by a run that was killed is removed by the next run for the same NAME\n"
        "once process PID is gone.\n";
    const std::string decoder =
        "      --decoder bm|ee  Berlekamp-Massey (bm, default) or extended Euclid (ee);\n"
        "                     both repair the same damage\n";
    const std::string force =
        "  -f, --force        replace an existing output file (by default ruxrs refuses\n"
        "                     to overwrite anything)\n";
    const std::string reach =
        "The data is cut into regions of up to 223 slices of up to 64 KiB; each slice is\n"
        "hashed (XXH128) and every byte column of a region is a Reed-Solomon codeword\n"
        "over its slices. Damage the hashes locate, whole slices, costs one parity slice\n"
        "each; damage they cannot locate (scattered bytes in every slice) is corrected\n"
        "as errors, (N-K)/2 per codeword. With the defaults a region repairs up to 32\n"
        "damaged slices: a burst of about 1.8 MiB in a 64 MiB file, 2 MiB at most, in\n"
        "each region; and bytes inserted or deleted anywhere are found again by the\n"
        "slices' fingerprints. Memory: at most about 64 MiB (three regions in flight,\n"
        "or two and the bytes searched for moved slices), whatever the file's size.\n";
    const std::string exits =
        "Exit status:\n"
        "  0  done and checked: the data is exactly the original (verify: intact; a\n"
        "     damaged recovery file beside intact files is reported, with status 0)\n"
        "  1  damage: verify found damage (it says whether all of it can be repaired);\n"
        "     repair or decode could not restore everything, and the byte ranges that\n"
        "     are not exact are listed (20 of them, then the rest summed up); or a file\n"
        "     is not the one the recovery file protects (another file under its name:\n"
        "     it is said so, and the file is left as it is)\n"
        "  2  usage, format or I/O error: nothing was written or replaced; on a full\n"
        "     disk or a write error the original files are unchanged, and it says so\n";
    switch (command) {
        case Command::Create:
            return "Usage: ruxrs create [options] FILE...\n"
                   "\n"
                   "Writes recovery data for the FILEs beside them, leaving them untouched and\n"
                   "usable: FILE.rux for each FILE, or one NAME.rux for them all with -o. 'ruxrs\n"
                   "verify' checks the files against it, 'ruxrs repair' restores damaged ones in\n"
                   "place. The FILEs must lie in the directory of the recovery file or below it;\n"
                   "their names are kept relative to it.\n"
                   "\n"
                   "Options:\n" + code +
                   "  -o, --output NAME  one recovery file NAME for all the FILEs\n" + force +
                   common + "\n" + reach + "\n" + temporaries + "\n"
                   "Example:\n"
                   "  ruxrs create photos.tar        (writes photos.tar.rux)\n"
                   "  ruxrs verify photos.tar.rux\n"
                   "  ruxrs repair photos.tar.rux    (the damaged file is kept as photos.tar.1)\n"
                   "\n" + exits;
        case Command::Verify:
            return "Usage: ruxrs verify [options] FILE.rux\n"
                   "\n"
                   "Checks the files of a recovery file (or the file inside a container) against\n"
                   "their hashes, writing nothing. When something is damaged it works out, by\n"
                   "decoding in memory, whether all of it can be repaired, and lists the byte\n"
                   "ranges that cannot.\n"
                   "\n"
                   "Options:\n" + decoder + common + "\n" + report + "\n" + exits;
        case Command::Repair:
            return "Usage: ruxrs repair [options] FILE.rux\n"
                   "\n"
                   "Restores the damaged, shortened, lengthened or missing files of a recovery\n"
                   "file in place. Each restored file is written to a temporary file beside it,\n"
                   "checked against its hashes, flushed to disk and renamed over the original\n"
                   "name; the damaged file is kept as FILE.1 (or .2, ...). A file that cannot be\n"
                   "restored exactly is left as it is, and its unrepaired ranges are listed.\n"
                   "\n"
                   "Options:\n" + decoder + common + "\n" + report + "\n" + temporaries + "\n" + exits;
        case Command::Encode:
            return "Usage: ruxrs encode [options] INPUT OUTPUT\n"
                   "\n"
                   "Writes OUTPUT, a container holding INPUT and its recovery data in one file,\n"
                   "from which 'ruxrs decode' gets INPUT back exactly even after some of the\n"
                   "container was damaged, shortened or lengthened. \"-\" is standard input or\n"
                   "output. (To keep a file usable as it is, use 'ruxrs create' instead.)\n"
                   "\n"
                   "Options:\n" + code + force + common + "\n" + reach + "\n" + temporaries + "\n" + exits;
        case Command::Decode:
            return "Usage: ruxrs decode [options] INPUT OUTPUT\n"
                   "\n"
                   "Repairs the container INPUT and writes the original file to OUTPUT, which is\n"
                   "written to a temporary file, flushed and renamed when done. \"-\" is standard\n"
                   "input or output (the report then goes to standard error). Every restored\n"
                   "slice is checked against its hash: \"exactly the original\" is only said of\n"
                   "a file that passed. When some damage cannot be repaired, OUTPUT is still\n"
                   "written, with the listed byte ranges as decoded, and the exit status is 1.\n"
                   "\n"
                   "Options:\n" + decoder + force + common + "\n" + report + "\n" + temporaries + "\n" + exits;
        default:
            return "ruxrs: protect files against corruption with Reed-Solomon codes\n"
                   "\n"
                   "Usage:\n"
                   "  ruxrs create [options] FILE...       recovery data beside the files\n"
                   "  ruxrs verify [options] FILE.rux      check the files (or a container)\n"
                   "  ruxrs repair [options] FILE.rux      restore damaged files in place\n"
                   "  ruxrs encode [options] INPUT OUTPUT  a container holding INPUT\n"
                   "  ruxrs decode [options] INPUT OUTPUT  the original out of a container\n"
                   "  ruxrs --version                      versions of the tool and the library\n"
                   "  ruxrs COMMAND --help                 help on one command\n"
                   "\n" + reach + "\n" + exits;
    }
}

}  // namespace ruxrs
