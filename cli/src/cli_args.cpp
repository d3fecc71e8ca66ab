#include "cli_args.h"

#include <cerrno>
#include <cstdlib>

#include "errors.h"
#include "worker_pool.h"

namespace ruxrs {

namespace {

const char* commandName(Command c) {
    switch (c) {
        case Command::Encode: return "encode";
        case Command::Decode: return "decode";
        case Command::Verify: return "verify";
        case Command::Demo: return "demo";
        default: return "";
    }
}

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

}  // namespace

Arguments parseArguments(int argc, char** argv) {
    Arguments a;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) usageError(Command::None, "no command given");
    const std::string& first = args[0];
    if (first == "-h" || first == "--help" || first == "help") {
        a.command = Command::Help;
        if (args.size() > 1) {
            const std::string& s = args[1];
            a.helpFor = s == "encode"   ? Command::Encode
                        : s == "decode" ? Command::Decode
                        : s == "verify" ? Command::Verify
                        : s == "demo"   ? Command::Demo
                                        : Command::None;
        }
        return a;
    }
    if (first == "-V" || first == "--version") {
        a.command = Command::Version;
        return a;
    }
    if (first == "encode") a.command = Command::Encode;
    else if (first == "decode") a.command = Command::Decode;
    else if (first == "verify") a.command = Command::Verify;
    else if (first == "demo") a.command = Command::Demo;
    else usageError(Command::None, "unknown command '" + first + "'");
    const Command c = a.command;

    bool optionsEnded = false;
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
        const bool codeOption = c == Command::Encode;
        const bool decodeOption = c == Command::Decode || c == Command::Verify;
        const bool workOption = codeOption || decodeOption;
        if (name == "-h" || name == "--help") {
            if (hasValue) usageError(c, "option " + name + " takes no value");
            a.helpFor = c;
            a.command = Command::Help;
            return a;
        } else if (codeOption && name == "-n") {
            a.params.n = static_cast<int>(parseNumber(c, name, takeValue(), 2, 255));
        } else if (codeOption && name == "-k") {
            a.params.k = static_cast<int>(parseNumber(c, name, takeValue(), 1, 254));
        } else if (codeOption && (name == "-d" || name == "--depth")) {
            a.params.depth = static_cast<uint32_t>(parseNumber(c, name, takeValue(), 1, kMaxDepth));
        } else if (decodeOption && name == "--decoder") {
            const std::string v = takeValue();
            if (v == "bm") a.decoder = DecoderKind::BerlekampMassey;
            else if (v == "ee") a.decoder = DecoderKind::ExtendedEuclid;
            else usageError(c, "option --decoder takes bm or ee, not '" + v + "'");
        } else if (workOption && (name == "-j" || name == "--threads")) {
            a.threads = static_cast<unsigned>(parseNumber(c, name, takeValue(), 1, 1024));
        } else if (name == "-q" || name == "--quiet") {
            if (hasValue) usageError(c, "option " + name + " takes no value");
            a.quiet = true;
        } else {
            usageError(c, "unknown option '" + arg + "'");
        }
    }
    if (a.params.k >= a.params.n)
        usageError(c, "-k (" + std::to_string(a.params.k) + ") must be smaller than -n (" +
                          std::to_string(a.params.n) + ")");
    const size_t wanted = c == Command::Encode || c == Command::Decode ? 2
                          : c == Command::Verify                       ? 1
                                                                       : 0;
    if (a.files.size() != wanted) {
        if (wanted == 0) usageError(c, "takes no file names");
        usageError(c, std::string("expects ") + (wanted == 2 ? "INPUT and OUTPUT" : "INPUT") +
                          ", got " + std::to_string(a.files.size()) + " file names");
    }
    if (a.threads == 0) a.threads = WorkerPool::defaultWorkers();
    return a;
}

std::string helpText(Command command) {
    const std::string exitStatus =
        "Exit status:\n"
        "  0  the output is exactly the original (verify: the container is intact or\n"
        "     every damaged byte in it can be repaired)\n"
        "  1  some damage could not be repaired: the output is still written, and the\n"
        "     byte ranges of it that are not repaired are listed\n"
        "  2  usage, format or I/O error: nothing is written under OUTPUT\n";
    const std::string common =
        "  -j, --threads T    worker threads (default: one per processor, less one for\n"
        "                     the file I/O)\n"
        "  -q, --quiet        no progress bar and no summary; errors and unrepaired\n"
        "                     ranges are still printed\n"
        "  -h, --help         this text\n";
    const std::string decoder =
        "      --decoder bm|ee  Berlekamp-Massey (bm, default) or extended Euclid (ee);\n"
        "                     both repair the same damage\n";
    switch (command) {
        case Command::Encode:
            return "Usage: ruxrs encode [options] INPUT OUTPUT\n"
                   "\n"
                   "Protects INPUT against corruption: writes OUTPUT, a container with the data\n"
                   "and Reed-Solomon parity, from which 'ruxrs decode' gets INPUT back exactly\n"
                   "even after some of the container was damaged. \"-\" is standard input or\n"
                   "output.\n"
                   "\n"
                   "Options:\n"
                   "  -n N               codeword length in bytes, 2...255 (default 255)\n"
                   "  -k K               data bytes in a codeword, 1...N-1 (default 223). Each\n"
                   "                     codeword repairs up to (N-K)/2 damaged bytes anywhere in\n"
                   "                     it: 16 with the defaults\n"
                   "  -d, --depth D      codewords interleaved in a block, 1...65536 (default\n"
                   "                     1024). A burst of up to (N-K)/2 * D consecutive damaged\n"
                   "                     bytes is repaired: 16384 bytes (16 KiB) with the\n"
                   "                     defaults\n" +
                   common +
                   "\n"
                   "The code works over GF(2^8) with the field polynomial x^8+x^4+x^3+x^2+1 and\n"
                   "root element 2. The container is (N-K)/K larger than INPUT (14.3 % with the\n"
                   "defaults), plus 256 bytes of header and trailer and the padding of the last\n"
                   "codeword. Memory use does not grow with the file.\n"
                   "\n"
                   "Example:\n"
                   "  ruxrs encode backup.tar backup.tar.rux\n"
                   "  ruxrs decode backup.tar.rux backup.tar\n"
                   "\n" +
                   exitStatus;
        case Command::Decode:
            return "Usage: ruxrs decode [options] INPUT OUTPUT\n"
                   "\n"
                   "Repairs the container INPUT, made by 'ruxrs encode', and writes the original\n"
                   "data to OUTPUT. The code and interleaving are read from the container's\n"
                   "header, which is itself protected and kept twice (a copy ends the file). At\n"
                   "the end it reports the blocks read, the codewords and symbols corrected, and\n"
                   "the codewords it could not repair with the byte ranges of OUTPUT they hold.\n"
                   "OUTPUT is written to a temporary file and renamed when done; it is never the\n"
                   "input itself. \"-\" is standard input or output (the report then goes to\n"
                   "standard error; an error found midway leaves what was written so far on\n"
                   "standard output). A container whose header cannot be repaired is read from\n"
                   "its trailer's copy when INPUT is a file.\n"
                   "\n"
                   "Options:\n" +
                   decoder + common + "\n" + exitStatus;
        case Command::Verify:
            return "Usage: ruxrs verify [options] INPUT\n"
                   "\n"
                   "Checks the container INPUT without writing anything: reports the blocks\n"
                   "read, the codewords and symbols that decode would correct, and the\n"
                   "codewords it could not repair with the byte ranges of the output they hold.\n"
                   "\n"
                   "Options:\n" +
                   decoder + common + "\n" + exitStatus;
        case Command::Demo:
            return "Usage: ruxrs demo\n"
                   "\n"
                   "A walk-through that needs no input: makes sample data in a temporary\n"
                   "directory, protects it, damages the container (scattered bytes, a long\n"
                   "burst, the header), repairs it and compares, then shows how damage beyond\n"
                   "the code's reach is reported. Exit status 0 when everything behaved as\n"
                   "shown.\n"
                   "\n"
                   "Options:\n"
                   "  -q, --quiet        only the closing line\n"
                   "  -h, --help         this text\n";
        default:
            return "ruxrs: protect files against corruption with Reed-Solomon codes\n"
                   "\n"
                   "Usage:\n"
                   "  ruxrs encode [options] INPUT OUTPUT  protect INPUT, writing a container\n"
                   "  ruxrs decode [options] INPUT OUTPUT  repair a container, writing the original\n"
                   "  ruxrs verify [options] INPUT         check a container, writing nothing\n"
                   "  ruxrs demo                           protect, damage and repair sample data\n"
                   "  ruxrs --version                      versions of the tool and the library\n"
                   "  ruxrs COMMAND --help                 help on one command\n"
                   "\n"
                   "\"-\" as INPUT or OUTPUT means standard input or output.\n"
                   "\n"
                   "With the defaults, RS(255,223) over GF(2^8) interleaved 1024 deep, the\n"
                   "container is 14.3 % larger than the data; any 16 damaged bytes in each\n"
                   "codeword, and any burst of up to 16 KiB of consecutive damaged bytes, are\n"
                   "repaired.\n"
                   "\n" +
                   exitStatus;
    }
}

}  // namespace ruxrs
