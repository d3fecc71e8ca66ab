// The sub-commands as the user runs them: each does its job, prints its summary and
// returns the exit status; errors are raised as ToolError.
#pragma once

#include "cli_args.h"

namespace ruxrs {

int runCommand(const Arguments& a);
void printVersion();

}  // namespace ruxrs
