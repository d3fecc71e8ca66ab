// The command line, read with CLI11: the sub-command is the first word; CLI11 then reads
// that command's options and file names (--name=value, --name value, -xVALUE, -x value,
// short flags together as in -qf, "--" before names that begin with "-"), and the values
// are converted and checked here, with messages in the tool's words.
#include "commands/cli_args.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/errors.h"
#include "format/format.h"
#include "protect/protect.h"
#include "repair/restore.h"

namespace ruxrs {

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

bool protects(Command c) { return c == Command::Create || c == Command::Encode; }
bool restores(Command c) { return c == Command::Verify || c == Command::Repair || c == Command::Decode; }
bool writes(Command c) { return c == Command::Create || c == Command::Encode || c == Command::Decode; }

constexpr uint64_t kMiB = uint64_t{1} << 20;

// The options as written: values unset when not given, converted once the whole line is
// read; flags set when given.
struct Values {
    std::optional<std::string> percent, n, k, threads, decoder, slice, memory, volumes, volumeSize;
    bool quiet = false, verbose = false, json = false, force = false, noBackup = false, purge = false;
    bool recursive = false;
};

// An option with a value; given more than once, the last one counts.
void addValue(CLI::App& app, const char* names, std::optional<std::string>& target) {
    app.add_option(names, target)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// An option without a value: --name=value is refused.
void addFlag(CLI::App& app, const char* names, bool& target) {
    app.add_flag(names, target)->disable_flag_override();
}

// The options command c takes, and its file names.
void describe(CLI::App& app, Command c, Arguments& a, Values& v) {
    app.set_help_flag("-h,--help");
    app.allow_windows_style_options(false);  // "/name" is a file on Windows too
    if (protects(c)) {
        addValue(app, "-r,--redundancy", v.percent);
        addValue(app, "-n", v.n);
        addValue(app, "-k", v.k);
        addValue(app, "-s,--slice-size", v.slice);
    }
    if (c == Command::Create) {
        app.add_option("-o,--output", a.output)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        addFlag(app, "-R,--recursive", v.recursive);
        addValue(app, "--volumes", v.volumes);
        addValue(app, "--volume-size", v.volumeSize);
    }
    if (restores(c)) addValue(app, "--decoder", v.decoder);
    if (writes(c)) addFlag(app, "-f,--force", v.force);
    if (c == Command::Repair) {
        addFlag(app, "--no-backup", v.noBackup);
        addFlag(app, "-p,--purge", v.purge);
    }
    addValue(app, "-m,--memory-limit", v.memory);
    addValue(app, "-j,--threads", v.threads);
    addFlag(app, "-q,--quiet", v.quiet);
    addFlag(app, "-v,--verbose", v.verbose);
    addFlag(app, "--json", v.json);
    app.add_option("files", a.files);
}

// The end of the options among args (the command first): "--" or the end.
std::vector<std::string>::const_iterator optionsEnd(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--");
}

// A missing value or a value given to a flag (CLI11's ArgumentMismatch) in the tool's
// words: a flag given one as --name=value, or else the last word, an option that lacks
// its value (CLI11 takes any next word as an option's value).
std::string mismatchMessage(const CLI::App& app, const std::vector<std::string>& args) {
    for (auto word = args.begin(); word != optionsEnd(args); ++word) {
        const size_t eq = word->find('=');
        if (word->rfind("--", 0) != 0 || eq == std::string::npos) continue;
        const std::string name = word->substr(0, eq);
        const CLI::Option* option = app.get_option_no_throw(name);
        if (option != nullptr && option->get_items_expected_max() == 0)
            return "option " + name + " takes no value";
    }
    std::string last = args.back().substr(0, args.back().find('='));
    if (last.rfind("--", 0) != 0 && last.size() > 2) last = std::string("-").append(1, last.back());  // -qo
    return "option " + last + " needs a value";
}

// A usage error that CLI11 found; a is given report.json when --json was among the
// options, so that the error comes as the document asked for.
[[noreturn]] void readingFailed(Arguments& a, const std::vector<std::string>& args,
                                const std::string& message) {
    a.report.json = std::find(args.begin(), optionsEnd(args), "--json") != optionsEnd(args);
    usageError(a.command, message);
}

// Reads the options and file names that follow the command (args[0]) into a and the
// values returned. --help ends the reading: a then asks for the command's help.
Values readOptions(const std::vector<std::string>& args, Arguments& a) {
    CLI::App app;
    Values v;
    describe(app, a.command, a, v);
    std::vector<std::string> reversed(args.rbegin(), args.rend() - 1);  // as CLI11 takes them
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        a.helpFor = a.command;
        a.command = Command::Help;
    } catch (const CLI::ExtrasError&) {
        readingFailed(a, args, "unknown option '" + app.remaining().front() + "'");
    } catch (const CLI::ArgumentMismatch&) {
        readingFailed(a, args, mismatchMessage(app, args));
    } catch (const CLI::ParseError& e) {
        readingFailed(a, args, e.what());
    }
    return v;
}

DecoderKind decoderOf(Command c, const std::string& v) {
    if (v == "bm") return DecoderKind::BerlekampMassey;
    if (v == "ee") return DecoderKind::ExtendedEuclid;
    usageError(c, "option --decoder takes bm or ee, not '" + v + "'");
}

// A size in bytes: a whole number, or one followed by K (KiB) or M (MiB).
uint32_t sliceSizeOf(Command c, const std::string& text) {
    const char last = text.empty() ? '\0' : text.back();
    const uint64_t unit = last == 'K' || last == 'k' ? 1024 : last == 'M' || last == 'm' ? kMiB : 1;
    const std::string digits = unit == 1 ? text : text.substr(0, text.size() - 1);
    const std::string range = "option -s/--slice-size needs a size from 1 to 65536 bytes (64K)";
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        usageError(c, range + ", not '" + text + "'");
    const long long v = parseNumber(c, "-s/--slice-size", digits, 1, kMaxSlice);
    if (static_cast<uint64_t>(v) * unit > kMaxSlice) usageError(c, range + ", not '" + text + "'");
    return static_cast<uint32_t>(static_cast<uint64_t>(v) * unit);
}

// --volume-size: bytes, a whole number or one followed by K, M or G (KiB, MiB, GiB).
uint64_t volumeSizeOf(Command c, const std::string& text) {
    const char last = text.empty() ? '\0' : static_cast<char>(text.back() | 0x20);
    const int shift = last == 'k' ? 10 : last == 'm' ? 20 : last == 'g' ? 30 : 0;
    const std::string digits = shift == 0 ? text : text.substr(0, text.size() - 1);
    const long long limit = (1LL << 50) >> shift;
    return static_cast<uint64_t>(parseNumber(c, "--volume-size", digits, 1, limit)) << shift;
}

// The least memory limit, in MiB, with which command c can work at all: a restore needs
// room for one region of the smallest kind and the search around it.
long long leastMemoryLimit(Command c) {
    if (!restores(c)) return 1;
    return static_cast<long long>((restoreMemory(2, 1, 1) + kMiB - 1) / kMiB);
}

// The code: -r, or -n and -k together, k below n.
void resolveCode(Arguments& a, const Values& v) {
    const Command c = a.command;
    ProtectOptions& o = a.protect;
    if (v.percent && (v.n || v.k)) usageError(c, "give either -r or -n and -k, not both");
    if (v.percent) {
        o.k = kForPercent(static_cast<int>(parseNumber(c, "-r/--redundancy", *v.percent, 1, 100)));
        o.n = kDefaultN;
    }
    if (v.n) o.n = static_cast<int>(parseNumber(c, "-n", *v.n, 2, 255));
    if (v.k) o.k = static_cast<int>(parseNumber(c, "-k", *v.k, 1, 254));
    if (v.n.has_value() != v.k.has_value()) usageError(c, "-n and -k go together");
    if (o.k >= o.n)
        usageError(c, "-k (" + std::to_string(o.k) + ") must be smaller than -n (" + std::to_string(o.n) + ")");
    a.codeGiven = v.percent || v.n || v.k;
    if (o.n - o.k == 1)
        a.warnings.push_back("with n - k = 1 the code only rebuilds one damaged slice per region and "
                             "corrects no damage that the slice hashes cannot locate");
}

// The slice size given must leave its regions in flight within the memory limit.
void checkSliceFitsMemory(const Arguments& a) {
    const ProtectOptions& o = a.protect;
    if (o.slice == 0 || protectMemory(o.n, o.slice) <= o.memoryLimit) return;
    const uint64_t need = (protectMemory(o.n, o.slice) + kMiB - 1) / kMiB;
    usageError(a.command, "slices of " + std::to_string(o.slice) + " bytes with n = " + std::to_string(o.n) +
                              " keep " + std::to_string(need) + " MiB of regions in flight, over the memory limit of " +
                              std::to_string(o.memoryLimit / kMiB) + " MiB: give a smaller -s or a larger -m");
}

// Create and encode: the code, the slice size and what bounds them.
void resolveProtect(Arguments& a, const Values& v, unsigned threads, uint64_t memoryLimit) {
    resolveCode(a, v);
    ProtectOptions& o = a.protect;
    if (v.slice) o.slice = sliceSizeOf(a.command, *v.slice);
    o.memoryLimit = memoryLimit;
    o.threads = threads;
    o.force = v.force;
    o.recursive = v.recursive;
    // Each volume holds at least one parity slice of every region.
    if (v.volumes) o.volumes = static_cast<int>(parseNumber(a.command, "--volumes", *v.volumes, 1, o.n - o.k));
    if (v.volumes && v.volumeSize) usageError(a.command, "give either --volumes or --volume-size, not both");
    if (v.volumeSize) o.volumeSize = volumeSizeOf(a.command, *v.volumeSize);
    checkSliceFitsMemory(a);
}

// Verify, repair and decode: the decoder, what bounds them and what repair keeps.
void resolveRestore(Arguments& a, const Values& v, unsigned threads, uint64_t memoryLimit) {
    RestoreOptions& o = a.restore;
    if (v.decoder) o.decoder = decoderOf(a.command, *v.decoder);
    o.memoryLimit = memoryLimit;
    o.threads = threads;
    o.force = v.force;
    o.keepBackup = !v.noBackup;
    // After the recovery file: files to look in for protected files not found by name.
    if (a.command != Command::Decode && !a.files.empty()) o.extraFiles.assign(a.files.begin() + 1, a.files.end());
    a.purge = v.purge;
}

// The report: how much it says, and where it and the document go.
void resolveReport(Arguments& a, const Values& v) {
    ReportOptions& r = a.report;
    if (v.quiet && v.verbose) usageError(a.command, "give either -q or -v, not both");
    r.command = a.command;
    r.quiet = v.quiet;
    r.verbose = v.verbose;
    r.json = v.json;
    if (!a.files.empty()) r.input = a.files[0];
    if (a.command == Command::Create) r.output = a.output;
    if (a.files.size() == 2) r.output = a.files[1];
    r.dataToStdout = (a.command == Command::Encode || a.command == Command::Decode) && r.output == "-";
}

// Every value converted and checked, into the records of the layers that use them. No
// progress bar with -q, nor when the document goes to standard error.
void resolve(Arguments& a, const Values& v) {
    const Command c = a.command;
    const unsigned threads =
        v.threads ? static_cast<unsigned>(parseNumber(c, "-j/--threads", *v.threads, 1, 1024)) : 0;
    const uint64_t memoryLimit =
        v.memory ? static_cast<uint64_t>(parseNumber(c, "-m/--memory-limit", *v.memory, leastMemoryLimit(c), 1 << 20)) * kMiB
                 : kDefaultMemoryLimit;
    resolveReport(a, v);
    const bool progress = !v.quiet && !(v.json && a.report.dataToStdout);
    if (protects(c)) resolveProtect(a, v, threads, memoryLimit);
    else resolveRestore(a, v, threads, memoryLimit);
    a.protect.progress = a.restore.progress = progress;
}

void checkFiles(const Arguments& a) {
    const Command c = a.command;
    switch (c) {
        case Command::Create:
            if (a.files.empty()) usageError(c, "expects the files to protect");
            break;
        case Command::Verify:
        case Command::Repair:
            // After the recovery file, files to look in for protected files not found by name.
            if (a.files.empty()) usageError(c, "expects a recovery file or container");
            break;
        default:
            if (a.files.size() != 2)
                usageError(c, "expects INPUT and OUTPUT, got " + std::to_string(a.files.size()) + " file names");
            if (a.files[0] == a.files[1] && a.files[0] != "-") usageError(c, "INPUT and OUTPUT are the same file");
            break;
    }
}

// The first word when it is not a command: help, or the version.
bool readsAsHelpOrVersion(const std::vector<std::string>& args, Arguments& a) {
    const std::string& first = args[1];
    if (first == "-h" || first == "--help" || first == "help") {
        a.command = Command::Help;
        if (args.size() > 2) a.helpFor = commandOf(args[2]);
        return true;
    }
    if (first == "-V" || first == "--version") {
        a.command = Command::Version;
        return true;
    }
    return false;
}

}  // namespace

void parseArguments(const std::vector<std::string>& args, Arguments& a) {
    a = Arguments();
    if (args.size() < 2) usageError(Command::None, "no command given");
    if (readsAsHelpOrVersion(args, a)) return;
    a.command = commandOf(args[1]);
    if (a.command == Command::None) usageError(Command::None, "unknown command '" + args[1] + "'");
    const std::vector<std::string> words(args.begin() + 1, args.end());
    const Values values = readOptions(words, a);
    if (a.command == Command::Help) return;
    a.report.json = values.json;
    checkFiles(a);
    resolve(a, values);
}

}  // namespace ruxrs
