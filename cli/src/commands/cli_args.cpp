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

// The values of the options that take a number or a name, as written (unset when not
// given): converted once the whole line is read.
struct Values {
    std::optional<std::string> percent, n, k, threads, decoder;
};

// An option with a value; given more than once, the last one counts.
template <class Target>
void addValue(CLI::App& app, const char* names, Target& target) {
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
    }
    if (c == Command::Create) {
        addValue(app, "-o,--output", a.output);
        addFlag(app, "-R,--recursive", a.recursive);
    }
    if (restores(c)) addValue(app, "--decoder", v.decoder);
    if (writes(c)) addFlag(app, "-f,--force", a.force);
    addValue(app, "-j,--threads", v.threads);
    addFlag(app, "-q,--quiet", a.quiet);
    addFlag(app, "--json", a.json);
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

// A usage error that CLI11 found; a is given json when --json was among the options, so
// that the error comes as the document asked for.
[[noreturn]] void readingFailed(Arguments& a, const std::vector<std::string>& args,
                                const std::string& message) {
    a.json = std::find(args.begin(), optionsEnd(args), "--json") != optionsEnd(args);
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

void applyValues(Arguments& a, const Values& v) {
    const Command c = a.command;
    if (v.percent) {
        a.k = kForPercent(static_cast<int>(parseNumber(c, "-r/--redundancy", *v.percent, 1, 100)));
        a.n = 255;
    }
    if (v.n) a.n = static_cast<int>(parseNumber(c, "-n", *v.n, 2, 255));
    if (v.k) a.k = static_cast<int>(parseNumber(c, "-k", *v.k, 1, 254));
    if (v.threads) a.threads = static_cast<unsigned>(parseNumber(c, "-j/--threads", *v.threads, 1, 1024));
    if (v.decoder) a.decoder = decoderOf(c, *v.decoder);
}

void checkCode(Arguments& a, const Values& given) {
    const Command c = a.command;
    if (given.percent && (given.n || given.k)) usageError(c, "give either -r or -n and -k, not both");
    if (given.n.has_value() != given.k.has_value()) usageError(c, "-n and -k go together");
    if (a.k >= a.n)
        usageError(c, "-k (" + std::to_string(a.k) + ") must be smaller than -n (" + std::to_string(a.n) + ")");
    a.codeGiven = given.percent || given.n || given.k;
    if (protects(c) && a.n - a.k == 1)
        a.warnings.push_back("with n - k = 1 the code only rebuilds one damaged slice per region and "
                             "corrects no damage that the slice hashes cannot locate");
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
    applyValues(a, values);
    checkCode(a, values);
    checkFiles(a);
}

}  // namespace ruxrs
