// The command line (cli_args.h): lines that read, each with the whole record it gives, and
// lines that are refused, each with the problem the message names, the command it is
// said of, and whether the error is to come as a JSON document.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/cli_args.h"
#include "platform/errors.h"

namespace {

using ruxrs::Arguments;
using ruxrs::Command;
using ruxrs::DecoderKind;

// The words of a command line written with single spaces, the program's name first.
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words{"ruxrs"};
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

const char* nameOf(Command c) {
    switch (c) {
        case Command::None: return "none";
        case Command::Help: return "help";
        case Command::Version: return "version";
        default: return ruxrs::commandName(c);
    }
}

// Every field of the record, so that a difference shows where it is.
std::string shown(const Arguments& a) {
    std::ostringstream s;
    s << nameOf(a.command) << " help-for=" << nameOf(a.helpFor) << " RS(" << a.n << "," << a.k
      << ") code-given=" << a.codeGiven << " output=" << a.output
      << " decoder=" << (a.decoder == DecoderKind::BerlekampMassey ? "bm" : "ee")
      << " threads=" << a.threads << " quiet=" << a.quiet << " force=" << a.force
      << " progress=" << a.progress << " json=" << a.json << " recursive=" << a.recursive << " files=";
    for (const std::string& f : a.files) s << "[" << f << "]";
    s << " warnings=" << a.warnings.size();
    return s.str();
}

TEST(CommandLine, LinesThatReadGiveTheirWholeRecord) {
    using enum Command;
    const struct {
        const char* line;
        Arguments expected;
    } cases[] = {
        {"create f", {.command = Create, .files = {"f"}}},
        // k = 25500 / (100 + percent): the largest k whose parity is at least that share.
        {"create -r 50 a b", {.command = Create, .k = 170, .codeGiven = true, .files = {"a", "b"}}},
        {"encode --redundancy=100 - out", {.command = Encode, .k = 127, .codeGiven = true, .files = {"-", "out"}}},
        {"create -r1 a", {.command = Create, .k = 252, .codeGiven = true, .files = {"a"}}},
        {"create -n 20 -k 18 -o set.rux a", {.command = Create, .n = 20, .k = 18, .codeGiven = true,
                                             .output = "set.rux", .files = {"a"}}},
        {"create a --output=s.rux b", {.command = Create, .output = "s.rux", .files = {"a", "b"}}},
        {"create -n 10 -k 9 a", {.command = Create, .n = 10, .k = 9, .codeGiven = true, .files = {"a"},
                                 .warnings = {"n - k = 1"}}},
        {"verify --decoder ee -j 3 -q f.rux", {.command = Verify, .decoder = DecoderKind::ExtendedEuclid,
                                               .threads = 3, .quiet = true, .files = {"f.rux"}}},
        {"repair --decoder=bm --threads=1024 f.rux", {.command = Repair, .threads = 1024, .files = {"f.rux"}}},
        {"repair -j 2 -j 5 f.rux", {.command = Repair, .threads = 5, .files = {"f.rux"}}},
        {"decode -f --json - -", {.command = Decode, .force = true, .json = true, .files = {"-", "-"}}},
        {"encode -qf a b", {.command = Encode, .quiet = true, .force = true, .files = {"a", "b"}}},
        {"create --quiet --force a", {.command = Create, .quiet = true, .force = true, .files = {"a"}}},
        // After "--" every word is a file name.
        {"decode -- -in --json", {.command = Decode, .files = {"-in", "--json"}}},
        {"verify /f.rux", {.command = Verify, .files = {"/f.rux"}}},
        // After the recovery file, files to look in for its files.
        {"repair set.rux a -- -b", {.command = Repair, .files = {"set.rux", "a", "-b"}}},
        {"create -R -o s.rux d", {.command = Create, .output = "s.rux", .recursive = true, .files = {"d"}}},
        {"create --recursive d", {.command = Create, .recursive = true, .files = {"d"}}},
        {"--help", {.command = Help}},
        {"help", {.command = Help}},
        {"help repair", {.command = Help, .helpFor = Repair}},
        {"-h decode", {.command = Help, .helpFor = Decode}},
        {"help bogus", {.command = Help}},
        // --help anywhere after the command asks for its help, whatever else is there.
        {"verify --help", {.command = Help, .helpFor = Verify}},
        {"create -h --bogus", {.command = Help, .helpFor = Create}},
        {"create -r x --help", {.command = Help, .helpFor = Create}},
        {"-V", {.command = Version}},
        {"--version", {.command = Version}},
    };
    for (const auto& c : cases) {
        Arguments a;
        ruxrs::parseArguments(wordsOf(c.line), a);
        EXPECT_EQ(shown(a), shown(c.expected)) << c.line;
    }
}

TEST(CommandLine, LinesThatDoNotReadAreRefusedWithTheProblemNamed) {
    using enum Command;
    const struct {
        const char* line;
        const char* says;
        Command command;
        bool json;
    } cases[] = {
        {"", "no command given", None, false},
        {"bogus --json", "unknown command 'bogus'", None, false},
        {"-q create f", "unknown command '-q'", None, false},
        {"verify --bogus f", "unknown option '--bogus'", Verify, false},
        {"verify f --bogus=3 --json", "unknown option '--bogus=3'", Verify, true},
        {"verify --json -x f", "unknown option '-x'", Verify, true},
        // Options of other commands.
        {"decode -n 5 a b", "unknown option '-n'", Decode, false},
        {"encode -o x a b", "unknown option '-o'", Encode, false},
        {"verify -f f.rux", "unknown option '-f'", Verify, false},
        {"verify -R f.rux", "unknown option '-R'", Verify, false},
        {"create --decoder ee a", "unknown option '--decoder'", Create, false},
        {"create a -o", "option -o needs a value", Create, false},
        {"create --json a --output", "option --output needs a value", Create, true},
        {"verify f.rux -qj", "option -j needs a value", Verify, false},
        {"create --json=1 a", "option --json takes no value", Create, false},
        {"create --force=yes a", "option --force takes no value", Create, false},
        {"create -r 0 a", "option -r/--redundancy needs a whole number from 1 to 100, not '0'", Create, false},
        {"create -r 101 a", "from 1 to 100, not '101'", Create, false},
        {"create --json -r x a", "from 1 to 100, not 'x'", Create, true},
        {"create -n 1 -k 1 a", "option -n needs a whole number from 2 to 255, not '1'", Create, false},
        {"create -n 256 -k 1 a", "from 2 to 255, not '256'", Create, false},
        {"create -n 10 -k 0 a", "option -k needs a whole number from 1 to 254, not '0'", Create, false},
        {"verify -j 0 f", "option -j/--threads needs a whole number from 1 to 1024, not '0'", Verify, false},
        {"verify -j 1025 f", "not '1025'", Verify, false},
        {"verify -j 2x f", "not '2x'", Verify, false},
        {"verify -j 99999999999999999999 f", "not '99999999999999999999'", Verify, false},
        {"verify --decoder xx f", "option --decoder takes bm or ee, not 'xx'", Verify, false},
        {"create -r 20 -n 10 -k 5 a", "give either -r or -n and -k, not both", Create, false},
        {"create -n 10 a", "-n and -k go together", Create, false},
        {"encode -k 10 a b", "-n and -k go together", Encode, false},
        {"create -n 10 -k 10 a", "-k (10) must be smaller than -n (10)", Create, false},
        {"create", "expects the files to protect", Create, false},
        {"verify", "expects a recovery file or container", Verify, false},
        {"repair --json", "expects a recovery file or container", Repair, true},
        {"encode a", "expects INPUT and OUTPUT, got 1 file names", Encode, false},
        {"decode a b c", "expects INPUT and OUTPUT, got 3 file names", Decode, false},
        {"decode a a", "INPUT and OUTPUT are the same file", Decode, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Arguments a;
        try {
            ruxrs::parseArguments(wordsOf(c.line), a);
            ADD_FAILURE() << "read as " << shown(a);
        } catch (const ruxrs::ToolError& e) {
            const std::string what = e.what();
            EXPECT_EQ(e.exitStatus(), ruxrs::kExitUsage);
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            const std::string where = c.command == None ? "ruxrs" : std::string("ruxrs ") + nameOf(c.command);
            EXPECT_TRUE(what.ends_with(" (see '" + where + " --help')")) << what;
            EXPECT_EQ(a.command, c.command);
            EXPECT_EQ(a.json, c.json);
        }
    }
}

}  // namespace
