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
    // The program's name goes in first, as argv[0] would, so an empty line still gives one word,
    // {"ruxrs"}; that is how the row "" reaches "no command given".
    std::vector<std::string> words{"ruxrs"};
    std::istringstream in(line);
    // Extraction splits at whitespace and knows no quoting, so a row can't hold an empty word or a
    // file name with a blank in it. "create -r 50 a b" becomes ruxrs, create, -r, 50, a, b.
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Gives a printable word for every value of Command, including the three that are answered here
// without asking commandName: None, Help and Version. The refusal test also builds the expected
// help hint from it.
const char* nameOf(Command c) {
    switch (c) {
        case Command::None: return "none";
        case Command::Help: return "help";
        case Command::Version: return "version";
        default: return ruxrs::commandName(c);
    }
}

// Typed as 64 bits so that products with it are computed in 64 bits too; 16 * kMiB is 16777216,
// the byte count a row with "-m 16" expects.
constexpr uint64_t kMiB = uint64_t{1} << 20;

// Every field of the record, so that a difference shows where it is: the command's own
// layer record (create and encode protect, the others restore) and the report's.
std::string shown(const Arguments& a) {
    // Two records count as equal in these tests when their texts are equal, so a field is compared
    // only if it is printed here. A field added to Arguments or to the option records needs its
    // own entry, or a wrong value in it goes unnoticed.
    std::ostringstream s;
    // helpFor is printed for every command, so a line that isn't about help must also leave it at
    // its default.
    s << nameOf(a.command) << " help-for=" << nameOf(a.helpFor) << " files=";
    // The brackets keep the file boundaries visible: the two names "a" and "b" print as [a][b],
    // and a lone "-" as [-].
    for (const std::string& f : a.files) s << "[" << f << "]";
    s << " output=" << a.output << " code-given=" << a.codeGiven << " purge=" << a.purge;
    // The command read decides which option record is shown, so a wrong command changes the whole
    // text and not just its first word. Help and Version take the restore branch, where their rows
    // expect untouched defaults.
    if (a.command == Command::Create || a.command == Command::Encode) {
        const ruxrs::ProtectOptions& p = a.protect;
        // Sizes and limits are printed in bytes, after the suffix has been applied: "-s 20K" shows
        // slice=20480 and "--volume-size 640K" shows volume-size=655360. Flags print as 0 or 1.
        s << " protect{RS(" << p.n << "," << p.k << ") slice=" << p.slice << " memory=" << p.memoryLimit
          << " threads=" << p.threads << " progress=" << p.progress << " force=" << p.force << " recursive=" << p.recursive << " volumes=" << p.volumes
          << " volume-size=" << p.volumeSize << "}";
    } else {
        const ruxrs::RestoreOptions& r = a.restore;
        // Any decoder other than BerlekampMassey prints as "ee", so a third kind would need a name
        // of its own here to be told apart.
        s << " restore{decoder=" << (r.decoder == DecoderKind::BerlekampMassey ? "bm" : "ee")
          << " memory=" << r.memoryLimit << " threads=" << r.threads << " progress=" << r.progress
          << " force=" << r.force << " backup=" << r.keepBackup << " extra=";
        // For repair these names repeat what files already holds after its first entry: "repair
        // set.rux a -- -b" lists [set.rux][a][-b] as files and [a][-b] as extra.
        for (const std::string& f : r.extraFiles) s << "[" << f << "]";
        s << "}";
    }
    const ruxrs::ReportOptions& o = a.report;
    // The report's command, input and output are left out of the text; the test of accepted lines
    // checks them against the parsed record instead, so its rows needn't spell them out.
    s << " report{quiet=" << o.quiet << " verbose=" << o.verbose << " json=" << o.json
      << " data-to-stdout=" << o.dataToStdout << "}";
    // Just the number of warnings is compared. The text in the row for "-n 10 -k 9" stands for one
    // warning and isn't matched against the wording.
    s << " warnings=" << a.warnings.size();
    return s.str();
}

// A row names only the fields that differ from the defaults of Arguments and its nested records,
// since designated initializers leave the rest at those defaults; changing a default therefore
// moves both sides of the comparison. Repeated options keep the last value, as "-j 2 -j 5" giving
// 5 shows. The division for -r rounds down: "-r1" gives 25500 / 101 = 252.
TEST(CommandLine, LinesThatReadGiveTheirWholeRecord) {
    using enum Command;
    using ruxrs::ProtectOptions;
    using ruxrs::ReportOptions;
    using ruxrs::RestoreOptions;
    // Rows that look alike often pin down a difference. "decode --json a -" turns progress off,
    // while "encode --json - b" leaves it alone, because there the data doesn't go to standard
    // output. "-h" after a command wins even over a bad value, as in "create -r x --help".
    const struct {
        const char* line;
        Arguments expected;
    } cases[] = {
        {"create f", {.command = Create, .files = {"f"}}},
        // k = 25500 / (100 + percent): the largest k whose parity is at least that share.
        {"create -r 50 a b", {.command = Create, .files = {"a", "b"}, .codeGiven = true, .protect = {.k = 170}}},
        {"encode --redundancy=100 - out", {.command = Encode, .files = {"-", "out"}, .codeGiven = true,
                                           .protect = {.k = 127}}},
        {"create -r1 a", {.command = Create, .files = {"a"}, .codeGiven = true, .protect = {.k = 252}}},
        {"create -n 20 -k 18 -o set.rux a", {.command = Create, .files = {"a"}, .output = "set.rux",
                                             .codeGiven = true, .protect = {.n = 20, .k = 18}}},
        {"create a --output=s.rux b", {.command = Create, .files = {"a", "b"}, .output = "s.rux"}},
        {"create -n 10 -k 9 a", {.command = Create, .files = {"a"}, .codeGiven = true, .protect = {.n = 10, .k = 9},
                                 .warnings = {"n - k = 1"}}},
        // Slice sizes in bytes, KiB or MiB, up to 64 KiB, and the memory limit in MiB.
        {"create -s 4096 a", {.command = Create, .files = {"a"}, .protect = {.slice = 4096}}},
        {"encode --slice-size=64K a b", {.command = Encode, .files = {"a", "b"}, .protect = {.slice = 65536}}},
        {"create -s 1k -s 1 a", {.command = Create, .files = {"a"}, .protect = {.slice = 1}}},
        {"encode -s 2k -n 3 -k 1 a b", {.command = Encode, .files = {"a", "b"}, .codeGiven = true,
                                        .protect = {.n = 3, .k = 1, .slice = 2048}}},
        {"create -m 16 -s 20K a", {.command = Create, .files = {"a"}, .protect = {.slice = 20480, .memoryLimit = 16 * kMiB}}},
        {"create -m1 a", {.command = Create, .files = {"a"}, .protect = {.memoryLimit = kMiB}}},
        {"verify --memory-limit 9 f.rux", {.command = Verify, .files = {"f.rux"}, .restore = {.memoryLimit = 9 * kMiB}}},
        {"verify --decoder ee -j 3 -q f.rux",
         {.command = Verify, .files = {"f.rux"},
          .restore = {.decoder = DecoderKind::ExtendedEuclid, .threads = 3, .progress = false},
          .report = {.quiet = true}}},
        {"repair --decoder=bm --threads=1024 f.rux", {.command = Repair, .files = {"f.rux"}, .restore = {.threads = 1024}}},
        {"repair -j 2 -j 5 f.rux", {.command = Repair, .files = {"f.rux"}, .restore = {.threads = 5}}},
        {"repair --no-backup -pv f.rux", {.command = Repair, .files = {"f.rux"}, .purge = true,
                                          .restore = {.keepBackup = false}, .report = {.verbose = true}}},
        {"repair --purge --verbose f.rux", {.command = Repair, .files = {"f.rux"}, .purge = true,
                                            .report = {.verbose = true}}},
        {"verify -v f.rux", {.command = Verify, .files = {"f.rux"}, .report = {.verbose = true}}},
        // The document on standard error beside the data on standard output: no progress bar.
        {"decode -f --json - -", {.command = Decode, .files = {"-", "-"}, .restore = {.progress = false, .force = true},
                                  .report = {.json = true, .dataToStdout = true}}},
        {"decode --json a -", {.command = Decode, .files = {"a", "-"}, .restore = {.progress = false},
                               .report = {.json = true, .dataToStdout = true}}},
        {"encode --json - b", {.command = Encode, .files = {"-", "b"}, .report = {.json = true}}},
        {"decode a -", {.command = Decode, .files = {"a", "-"}, .report = {.dataToStdout = true}}},
        {"encode -qf a b", {.command = Encode, .files = {"a", "b"}, .protect = {.progress = false, .force = true},
                            .report = {.quiet = true}}},
        {"create --quiet --force a", {.command = Create, .files = {"a"}, .protect = {.progress = false, .force = true},
                                      .report = {.quiet = true}}},
        // After "--" every word is a file name.
        {"decode -- -in --json", {.command = Decode, .files = {"-in", "--json"}}},
        {"verify /f.rux", {.command = Verify, .files = {"/f.rux"}}},
        // After the recovery file, files to look in for its files.
        {"repair set.rux a -- -b", {.command = Repair, .files = {"set.rux", "a", "-b"},
                                     .restore = {.extraFiles = {"a", "-b"}}}},
        {"create -R -o s.rux d", {.command = Create, .files = {"d"}, .output = "s.rux", .protect = {.recursive = true}}},
        {"create --recursive d", {.command = Create, .files = {"d"}, .protect = {.recursive = true}}},
        {"create --volumes 4 -o s.rux d", {.command = Create, .files = {"d"}, .output = "s.rux", .protect = {.volumes = 4}}},
        {"create --volumes 32 d", {.command = Create, .files = {"d"}, .protect = {.volumes = 32}}},
        {"create --volume-size 640K d", {.command = Create, .files = {"d"}, .protect = {.volumeSize = 640 << 10}}},
        {"create --volume-size 3g d", {.command = Create, .files = {"d"}, .protect = {.volumeSize = uint64_t{3} << 30}}},
        {"create --volume-size 1000 d", {.command = Create, .files = {"d"}, .protect = {.volumeSize = 1000}}},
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
        // A fresh record for each row, so that nothing read from one line carries over into the
        // next.
        Arguments a;
        ruxrs::parseArguments(wordsOf(c.line), a);
        EXPECT_EQ(shown(a), shown(c.expected)) << c.line;
        // Help and version lines name no files, so the at(0) below would throw for them; their
        // whole result has been compared by now.
        if (a.command == Command::Help || a.command == Command::Version) continue;
        // The report is of the command run, and names the files as given.
        EXPECT_EQ(a.report.command, a.command) << c.line;
        EXPECT_EQ(a.report.input, a.files.at(0)) << c.line;
        // Exactly two file names make the second one the report's output, as "decode a -" gives
        // "-". With any other count it is the value of -o, empty if that wasn't given: "create -n
        // 20 -k 18 -o set.rux a" gives set.rux.
        EXPECT_EQ(a.report.output, a.files.size() == 2 ? a.files[1] : a.output) << c.line;
    }
}

// Many rows sit just past a limit: 65537 and 65K (66560) exceed the largest slice of 65536, and
// "-n 20 -k 16 --volumes 5" asks for more volumes than the 20 - 16 = 4 parity slices. The lower
// memory limit depends on the command: decode refuses 8, while create accepts 1.
TEST(CommandLine, LinesThatDoNotReadAreRefusedWithTheProblemNamed) {
    using enum Command;
    const struct {
        const char* line;
        // A part of the message is enough, so rows for the same option can quote the full sentence
        // once and just the rejected value afterwards.
        const char* says;
        // None where no command was recognised, which also covers an option placed before the
        // command, as in "-q create f".
        Command command;
        // True even when --json stands after the word that is refused, as in "verify f --bogus=3
        // --json". It stays false when the command itself is unknown, and for "--json=1", which is
        // an error of its own.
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
        {"create -s 0 a", "option -s/--slice-size needs a whole number from 1 to 65536, not '0'", Create, false},
        {"create -s 65537 a", "from 1 to 65536, not '65537'", Create, false},
        {"create -s 65K a", "needs a size from 1 to 65536 bytes (64K), not '65K'", Create, false},
        {"encode -s 1M a b", "needs a size from 1 to 65536 bytes (64K), not '1M'", Encode, false},
        {"create -s K a", "not 'K'", Create, false},
        {"create -s 4G a", "not '4G'", Create, false},
        {"create -s -4K a", "not '-4K'", Create, false},
        {"verify -s 4K f", "unknown option '-s'", Verify, false},
        {"create --volumes 0 a", "option --volumes needs a whole number from 1 to 32, not '0'", Create, false},
        {"create -n 20 -k 16 --volumes 5 a", "from 1 to 4, not '5'", Create, false},
        {"create --volume-size 0 a", "option --volume-size needs a whole number from 1", Create, false},
        {"create --volume-size 1T a", "not '1T'", Create, false},
        {"create --volumes 2 --volume-size 1M a", "give either --volumes or --volume-size, not both", Create, false},
        {"encode --volumes 2 a b", "unknown option '--volumes'", Encode, false},
        {"verify --volumes 2 f", "unknown option '--volumes'", Verify, false},
        {"create --json -m 16 -s 64K a",
         "slices of 65536 bytes with n = 255 keep 48 MiB of regions in flight, over the memory limit of 16 MiB: "
         "give a smaller -s or a larger -m", Create, true},
        {"encode -m 1 -n 20 -k 10 -s 20000 a b", "keep 2 MiB of regions in flight, over the memory limit of 1 MiB",
         Encode, false},
        {"create -m 0 a", "option -m/--memory-limit needs a whole number from 1 to 1048576, not '0'", Create, false},
        {"decode -m 8 a b", "option -m/--memory-limit needs a whole number from 9 to 1048576, not '8'", Decode, false},
        {"verify -m 1048577 f", "not '1048577'", Verify, false},
        {"verify -m 1.5 f", "not '1.5'", Verify, false},
        {"verify -q -v f", "give either -q or -v, not both", Verify, false},
        {"create --no-backup a", "unknown option '--no-backup'", Create, false},
        {"verify -p f", "unknown option '-p'", Verify, false},
        {"decode --purge a b", "unknown option '--purge'", Decode, false},
        {"repair --no-backup=1 f", "option --no-backup takes no value", Repair, false},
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
        // Declared outside the try block because the handler reads it: parseArguments fills it by
        // reference, and the command and the JSON flag must already be set when it throws.
        Arguments a;
        try {
            ruxrs::parseArguments(wordsOf(c.line), a);
            // Reached only if the line was accepted. The failure is not fatal, so the remaining
            // rows still run, and the text shows what the line was read as.
            ADD_FAILURE() << "read as " << shown(a);
        } catch (const ruxrs::ToolError& e) {
            const std::string what = e.what();
            EXPECT_EQ(e.exitStatus(), ruxrs::kExitUsage);
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            // Without a command the hint points to the program's general help, 'ruxrs --help';
            // otherwise to the command's own, such as 'ruxrs verify --help'.
            const std::string where = c.command == None ? "ruxrs" : std::string("ruxrs ") + nameOf(c.command);
            // The hint has to be the very end of the message, so nothing may be appended after it.
            EXPECT_TRUE(what.ends_with(" (see '" + where + " --help')")) << what;
            EXPECT_EQ(a.command, c.command);
            // Whoever catches the error has only this flag to tell whether to report it as a
            // document, so it has to be right although parsing failed.
            EXPECT_EQ(a.report.json, c.json);
        }
    }
}

}  // namespace
