// The --json documents (cli/JSON.md): one JSON object per run, made from the same records
// the text messages are made from, written with nlohmann/json so that every name and
// message is escaped as JSON wants it.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/cli_args.h"
#include "protect/protect.h"
#include "repair/restore.h"

namespace ruxrs {

using Json = nlohmann::ordered_json;

// Where the document goes: standard output, or standard error when the data itself goes
// to standard output (encode or decode to "-").
std::FILE* jsonStream(const ReportOptions& o);

// The fields every document starts with: the tool, the format, the command and the
// warnings; for a command line that did not read (a usage error), nothing more.
Json jsonDocumentHead(const Arguments& a);
// The same and the options the command runs with, as read (cli/JSON.md "options").
Json jsonDocument(const Arguments& a);

// Sets object[key] to name. Names are bytes: one that is not valid UTF-8 is written with
// U+FFFD in place of each invalid sequence, and its bytes are given exactly, as hex, in
// object[key + "_hex"].
void setName(Json& object, const std::string& key, const std::string& name);

// A create or encode: the recovery file or container written, and the files in it.
void addProtected(Json& doc, const std::string& output, const ProtectSummary& s, const ProtectOptions& p,
                  const ReportOptions& o);

// A verify, repair or decode: everything the report says, the ranges all listed, and
// where the damage lies; repair: the files removed by -p (purged). Returns the exit status,
// as printReport does.
int addRestored(Json& doc, const RestoreReport& r, const ReportOptions& o, const std::vector<std::string>& removed);

// Ends the document with the exit status (and the error, if any) and writes it, one line.
void writeJson(std::FILE* to, Json& doc, int exitStatus, const std::string& error = "");

}  // namespace ruxrs
