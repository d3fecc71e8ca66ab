// The command line: sub-commands, their options and their help texts. Each command's options
// are read once into the plain records of the layers that use them (ProtectOptions for
// create and encode, RestoreOptions for verify, repair and decode, ReportOptions for the text
// report and the --json document), which the command hands down as they are.
#pragma once

#include <string>
#include <vector>

#include "format/codec.h"
#include "protect/protect.h"
#include "repair/restore.h"

namespace ruxrs {

enum class Command { None, Create, Verify, Repair, Encode, Decode, Help, Version };

// What the report of a command shows, and where it goes.
struct ReportOptions {
    Command command = Command::None;
    std::string input{}, output{};  // verify, repair: the file given; encode, decode: INPUT and OUTPUT
    bool quiet = false;             // no summary; errors, warnings and unrestored ranges still
    bool verbose = false;           // a line per region and per file besides the summary
    bool json = false;              // one JSON document on standard output, no text report
    bool dataToStdout = false;      // encode, decode to "-": report and document on standard error
};

struct Arguments {
    Command command = Command::None;
    Command helpFor = Command::None;  // with Command::Help: the sub-command asked about
    std::vector<std::string> files{};
    std::string output{};             // create -o
    bool codeGiven = false;           // -r, -n or -k given
    bool purge = false;               // repair -p: remove the recovery file after an exact repair
    ProtectOptions protect{};         // create, encode
    RestoreOptions restore{};         // verify, repair, decode
    ReportOptions report{};
    std::vector<std::string> warnings{};  // printed before the command runs
};

// Parses the program's arguments (UTF-8, the program's name first: utf8Arguments) into a;
// throws ToolError (exit status 2) with a message naming the problem, a then holding what
// was read (the command, and report.json when --json was among the options, before or after
// the mistake).
void parseArguments(const std::vector<std::string>& args, Arguments& a);

// The help text of a sub-command (Command::None: the overview).
std::string helpText(Command command);

const char* commandName(Command c);

}  // namespace ruxrs
