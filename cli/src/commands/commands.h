// The sub-commands as the user runs them: each does its job, prints its summary (or, with
// --json, adds its results to the document) and returns the exit status; errors are raised
// as ToolError.
#pragma once

#include "commands/cli_args.h"
#include "commands/json_report.h"

namespace ruxrs {

// json: the document to fill, with --json; null otherwise.
int runCommand(const Arguments& a, Json* json);
void printVersion();

}  // namespace ruxrs
