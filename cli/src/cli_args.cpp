/*
 * Turns the command line into a checked Arguments value. parseArguments settles help and version
 * requests first, then finds the command, lets OptionReader store options and file names, and
 * finally checks what can be judged only once everything is read: the n and k of the code, then
 * the number of file names. Mistakes found on the way end in usageError, which throws, so a
 * returned value has passed the checks that apply to its command.
 */
#include "cli_args.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "errors.h"
#include "format.h"

namespace ruxrs {

namespace {

// Being noreturn lets functions such as decoderOf end in this call without returning a value. The
// hint names the command's own help, as in "ruxrs create --help", or the general one when no
// command is known yet.
[[noreturn]] void usageError(Command c, const std::string& message) {
    std::string where = c == Command::None ? "ruxrs" : std::string("ruxrs ") + commandName(c);
    throw ToolError(message + " (see '" + where + " --help')");
}

long long parseNumber(Command c, const std::string& option, const std::string& text,
                      long long low, long long high) {
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // strtoll reports problems in different ways, hence the several tests: *end catches trailing
    // characters as in "12x", errno catches values too large for long long, and the empty text
    // needs its own test because end then points at the terminator, as after a valid number.
    if (text.empty() || end == nullptr || *end != '\0' || errno != 0 || v < low || v > high)
        usageError(c, "option " + option + " needs a whole number from " + std::to_string(low) +
                          " to " + std::to_string(high) + ", not '" + text + "'");
    return v;
}

// Compares against commandName, so the spelling of each command is kept in one place.
// Command::None means no match, which parseArguments reports as an error, except after a help
// request, where it is simply stored in helpFor.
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

namespace {

// What the options given say about the code, checked once they are all read.
struct CodeOptions {
    bool percent = false, n = false, k = false;
};

// One option as written: --name=value and -xVALUE carry their value, --name value and
// -x value take the next argument.
struct Option {
    std::string name, value;
    bool hasValue = false;
};

Option splitOption(const std::string& arg) {
    Option o{arg, "", false};
    if (arg.rfind("--", 0) == 0) {
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) o = {arg.substr(0, eq), arg.substr(eq + 1), true};
    } else if (arg.size() > 2) {
        o = {arg.substr(0, 2), arg.substr(2), true};
    }
    return o;
}

// Reads the options and file names after the command; stops at --help.
class OptionReader {
public:
    OptionReader(const std::vector<std::string>& args, Arguments& a) : args_(args), a_(a) {}

    CodeOptions read() {
        bool optionsEnded = false;
        // Starts at 1 because args_[0] is the command. i_ is a member so that value() can move it
        // past an argument it consumes. apply() sets Command::Help on a help option, which ends
        // the loop and leaves the remaining arguments unread.
        for (i_ = 1; i_ < args_.size() && a_.command != Command::Help; ++i_) {
            const std::string& arg = args_[i_];
            // A lone "-" counts as a file name, and after "--" so does everything else, which
            // allows names that begin with a dash.
            if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') a_.files.push_back(arg);
            else if (arg == "--") optionsEnded = true;
            else apply(arg, splitOption(arg));
        }
        return code_;
    }

private:
    std::string value(const Option& o) {
        if (o.hasValue) return o.value;
        if (i_ + 1 >= args_.size()) usageError(a_.command, "option " + o.name + " needs a value");
        // Takes the next argument whatever it looks like, even one starting with a dash; the loop
        // in read() then carries on after it.
        return args_[++i_];
    }
    void flag(const Option& o) const {
        if (o.hasValue) usageError(a_.command, "option " + o.name + " takes no value");
    }

    // Each branch also tests the command, so an option that belongs to another command falls
    // through to the unknown option error. For example, verify accepts --decoder but not -n.
    void apply(const std::string& arg, const Option& o) {
        const Command c = a_.command;
        const bool protects = c == Command::Create || c == Command::Encode;
        const bool restores = c == Command::Verify || c == Command::Repair || c == Command::Decode;
        const bool writes = c == Command::Create || c == Command::Encode || c == Command::Decode;
        const std::string& name = o.name;
        if (name == "-h" || name == "--help") {
            flag(o);
            // Must be saved before the next line overwrites the command, or the help could not
            // tell which command was asked about.
            a_.helpFor = c;
            a_.command = Command::Help;
        } else if (protects && (name == "-r" || name == "--redundancy")) {
            // Sets both n and k, so -r mixed with -n or -k would leave a result that depends on
            // their order; checkCode refuses the mix using the flags in code_.
            a_.k = kForPercent(static_cast<int>(parseNumber(c, name, value(o), 1, 100)));
            a_.n = 255;
            code_.percent = true;
        } else if (protects && name == "-n") {
            a_.n = static_cast<int>(parseNumber(c, name, value(o), 2, 255));
            code_.n = true;
        } else if (protects && name == "-k") {
            a_.k = static_cast<int>(parseNumber(c, name, value(o), 1, 254));
            code_.k = true;
        } else if (c == Command::Create && (name == "-o" || name == "--output")) {
            a_.output = value(o);
        } else if (restores && name == "--decoder") {
            a_.decoder = decoderOf(c, value(o));
        } else if (name == "-j" || name == "--threads") {
            a_.threads = static_cast<unsigned>(parseNumber(c, name, value(o), 1, 1024));
        } else if (writes && (name == "-f" || name == "--force")) {
            flag(o);
            a_.force = true;
        } else if (name == "-q" || name == "--quiet") {
            flag(o);
            a_.quiet = true;
        } else {
            usageError(c, "unknown option '" + arg + "'");
        }
    }

    static DecoderKind decoderOf(Command c, const std::string& v) {
        if (v == "bm") return DecoderKind::BerlekampMassey;
        if (v == "ee") return DecoderKind::ExtendedEuclid;
        usageError(c, "option --decoder takes bm or ee, not '" + v + "'");
    }

    const std::vector<std::string>& args_;
    Arguments& a_;
    size_t i_ = 1;
    CodeOptions code_;
};

// Runs after all options are read, because -n and -k may come in either order and neither can be
// judged alone. The separate ranges still admit pairs such as -n 20 -k 30, which the comparison of
// k with n rejects.
void checkCode(Arguments& a, const CodeOptions& given) {
    const Command c = a.command;
    if (given.percent && (given.n || given.k)) usageError(c, "give either -r or -n and -k, not both");
    if (given.n != given.k) usageError(c, "-n and -k go together");
    if (a.k >= a.n)
        usageError(c, "-k (" + std::to_string(a.k) + ") must be smaller than -n (" + std::to_string(a.n) + ")");
    a.codeGiven = given.percent || given.n || given.k;
    // Allowed, so it is recorded as a warning and does not throw.
    if ((c == Command::Create || c == Command::Encode) && a.n - a.k == 1)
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
            if (a.files.size() != 1)
                usageError(c, "expects one recovery file or container, got " + std::to_string(a.files.size()) +
                                  " file names");
            break;
        // Encode and decode end up here; parseArguments has already returned for help and version,
        // and has refused an unknown command.
        default:
            if (a.files.size() != 2)
                usageError(c, "expects INPUT and OUTPUT, got " + std::to_string(a.files.size()) + " file names");
            // The same name twice would make the output overwrite its own input; "-" is exempt and
            // may stand for both.
            if (a.files[0] == a.files[1] && a.files[0] != "-") usageError(c, "INPUT and OUTPUT are the same file");
            break;
    }
}

}  // namespace

Arguments parseArguments(int argc, char** argv) {
    Arguments a;
    const std::vector<std::string> args(argv + 1, argv + argc);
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
    const CodeOptions code = OptionReader(args, a).read();
    // Returns before the checks, so that "create --help" works without file names.
    if (a.command == Command::Help) return a;
    checkCode(a, code);
    checkFiles(a);
    return a;
}

}  // namespace ruxrs
