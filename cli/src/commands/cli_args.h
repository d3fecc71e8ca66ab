// The command line: sub-commands, their options and their help texts.
#pragma once

#include <string>
#include <vector>

#include "format/codec.h"

namespace ruxrs {

enum class Command { None, Create, Verify, Repair, Encode, Decode, Help, Version };

struct Arguments {
    Command command = Command::None;
    Command helpFor = Command::None;  // with Command::Help: the sub-command asked about
    int n = 255, k = 223;             // the code (-r sets k)
    bool codeGiven = false;
    std::string output{};             // create -o
    DecoderKind decoder = DecoderKind::BerlekampMassey;
    unsigned threads = 0;  // 0: one per processor
    bool quiet = false;
    bool force = false;
    bool progress = true;  // a progress bar when standard error is a terminal, unless quiet
    bool json = false;     // --json: one JSON document on standard output, no text report
    bool recursive = false;  // create -R: directories give the files of their trees
    std::vector<std::string> files{};
    std::vector<std::string> warnings{};  // printed before the command runs
};

// Parses the program's arguments (UTF-8, the program's name first: utf8Arguments) into a;
// throws ToolError (exit status 2) with a message naming the problem, a then holding what
// was read (the command, and json when --json was among the options, before or after the
// mistake).
void parseArguments(const std::vector<std::string>& args, Arguments& a);

// The help text of a sub-command (Command::None: the overview).
std::string helpText(Command command);

const char* commandName(Command c);

}  // namespace ruxrs
