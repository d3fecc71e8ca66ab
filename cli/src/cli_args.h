// The command line: sub-commands, their options and their help texts.
#pragma once

#include <string>
#include <vector>

#include "codec.h"
#include "container.h"

namespace ruxrs {

enum class Command { None, Encode, Decode, Verify, Demo, Help, Version };

struct Arguments {
    Command command = Command::None;
    Command helpFor = Command::None;  // with Command::Help: the sub-command asked about
    CodeParams params;
    DecoderKind decoder = DecoderKind::BerlekampMassey;
    unsigned threads = 0;  // 0: one per processor
    bool quiet = false;
    bool progress = true;  // a progress bar when standard error is a terminal, unless quiet
    std::vector<std::string> files;
};

// Parses argv; throws ToolError (exit status 2) with a message naming the problem.
Arguments parseArguments(int argc, char** argv);

// The help text of a sub-command (Command::None: the overview).
std::string helpText(Command command);

}  // namespace ruxrs
