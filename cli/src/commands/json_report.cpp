#include "commands/json_report.h"

#include "platform/errors.h"
#include "format/format.h"

namespace ruxrs {

namespace {

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

bool validUtf8(const std::string& s) {
    try {
        (void)Json(s).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

}  // namespace

std::FILE* jsonStream(const Arguments& a) {
    const bool dataOut = (a.command == Command::Encode || a.command == Command::Decode) && a.files.size() == 2 &&
                         a.files[1] == "-";
    return dataOut ? stderr : stdout;
}

Json jsonDocument(const Arguments& a) {
    Json doc = Json::object();
    doc["tool"] = "ruxrs";
    doc["version"] = RUXRS_VERSION;
    doc["format_version"] = kFormatVersion;
    const char* command = commandName(a.command);
    doc["command"] = *command != '\0' ? Json(command) : Json(nullptr);
    doc["warnings"] = a.warnings;
    return doc;
}

void setName(Json& object, const std::string& key, const std::string& name) {
    object[key] = name;
    if (!validUtf8(name)) object[key + "_hex"] = hexOf(name);
}

void addProtected(Json& doc, const std::string& output, const ProtectSummary& s, const Arguments& a) {
    const bool container = a.command == Command::Encode;
    doc["result"] = "protected";
    doc["code"] = {{"n", a.n}, {"k", a.k}, {"parity_percent", 100.0 * (a.n - a.k) / a.k}};
    Json& files = doc["files"];
    if (!files.is_array()) files = Json::array();
    if (container) {
        Json f = {{"name", nullptr}, {"length", s.dataBytes}, {"status", "protected"}};
        setName(f, "name", a.files[0]);
        setName(f, "in", output);
        files.push_back(f);
    }
    for (const SetFile& sf : s.files) {
        Json f = {{"name", nullptr}, {"length", sf.length}, {"status", "protected"}};
        setName(f, "name", sf.name);
        setName(f, "in", output);
        files.push_back(f);
    }
    Json out = {{"name", nullptr},
                {"kind", container ? "container" : "recovery file"},
                {"bytes", s.outputBytes},
                {"data_bytes", s.dataBytes},
                {"regions", s.regions},
                {"slice", s.slice},
                {"reach_slices", a.n - a.k},
                {"reach_burst_bytes", static_cast<uint64_t>(a.n - a.k - 1) * s.slice},
                {"reach_errors_per_codeword", (a.n - a.k) / 2}};
    setName(out, "name", output);
    Json& outputs = doc["outputs"];
    if (!outputs.is_array()) outputs = Json::array();
    outputs.push_back(out);
}

void writeJson(std::FILE* to, Json& doc, int exitStatus, const std::string& error) {
    doc["exit_status"] = exitStatus;
    if (!error.empty()) {
        doc["result"] = "error";
        doc["error"] = error;
    }
    // Invalid UTF-8 in a name or message becomes U+FFFD rather than an exception.
    const std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::fprintf(to, "%s\n", text.c_str());
    std::fflush(to);
}

}  // namespace ruxrs
