/*
 * Fills and writes the single JSON document of a run. The head and the options go in first, each
 * protect result is then appended to arrays in the same document, and writeJson closes it with the
 * exit status. Fields appear in the order in which they are first assigned, since Json is an
 * ordered type.
 */
#include "commands/json_report.h"

#include "platform/errors.h"
#include "format/format.h"

namespace ruxrs {

namespace {

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (char c : bytes) {
        // Without the cast a byte above 127 could be negative as a char and index outside the
        // digits; 0xe9 gives "e9".
        const auto b = static_cast<unsigned char>(c);
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

bool validUtf8(const std::string& s) {
    // dump in its default strict mode throws type_error on invalid UTF-8, so a trial dump serves
    // as the check.
    try {
        (void)Json(s).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

}  // namespace

std::FILE* jsonStream(const ReportOptions& o) { return o.dataToStdout ? stderr : stdout; }

Json jsonDocumentHead(const Arguments& a) {
    Json doc = Json::object();
    doc["tool"] = "ruxrs";
    doc["version"] = RUXRS_VERSION;
    doc["format_version"] = kFormatVersion;
    const char* command = commandName(a.command);
    doc["command"] = *command != '\0' ? Json(command) : Json(nullptr);
    doc["warnings"] = a.warnings;
    return doc;
}

namespace {

// Zero is written as null, so it does not read as a count of no threads.
Json threadsOf(unsigned threads) { return threads == 0 ? Json(nullptr) : Json(threads); }

// The options of create and encode, and of verify, repair and decode, beside those of all.
Json optionsOf(const Arguments& a) {
    Json o = {{"quiet", a.report.quiet}, {"verbose", a.report.verbose}};
    const Command c = a.command;
    if (c == Command::Create || c == Command::Encode) {
        const ProtectOptions& p = a.protect;
        o["threads"] = threadsOf(p.threads);
        o["memory_limit_mib"] = p.memoryLimit >> 20;
        o["n"] = p.n;
        o["k"] = p.k;
        o["slice_size"] = p.slice == 0 ? Json(nullptr) : Json(p.slice);
        o["force"] = p.force;
        if (c == Command::Create) {
            o["recursive"] = p.recursive;
            o["volumes"] = p.volumes > 1 ? Json(p.volumes) : Json(nullptr);
            o["volume_size"] = p.volumeSize == 0 ? Json(nullptr) : Json(p.volumeSize);
        }
        return o;
    }
    const RestoreOptions& r = a.restore;
    o["threads"] = threadsOf(r.threads);
    o["memory_limit_mib"] = r.memoryLimit >> 20;
    o["decoder"] = r.decoder == DecoderKind::ExtendedEuclid ? "ee" : "bm";
    if (c == Command::Decode) o["force"] = r.force;
    if (c == Command::Repair) {
        o["backup"] = r.keepBackup;
        o["purge"] = a.purge;
    }
    if (c != Command::Decode) o["other_files"] = r.extraFiles;
    return o;
}

}  // namespace

Json jsonDocument(const Arguments& a) {
    Json doc = jsonDocumentHead(a);
    doc["options"] = optionsOf(a);
    return doc;
}

// The raw bytes are stored even when they are invalid and are replaced only by writeJson, so a
// strict dump of such a document would throw. The bytes 61 ff under "name" add "name_hex": "61ff".
void setName(Json& object, const std::string& key, const std::string& name) {
    object[key] = name;
    if (!validUtf8(name)) object[key + "_hex"] = hexOf(name);
}

void addProtected(Json& doc, const std::string& output, const ProtectSummary& s, const ProtectOptions& p,
                  const ReportOptions& o) {
    const bool container = o.command == Command::Encode;
    doc["result"] = "protected";
    doc["code"] = {{"n", p.n}, {"k", p.k}, {"parity_percent", 100.0 * (p.n - p.k) / p.k}};
    // The array is made on the first call and extended on later ones, as create without -o calls
    // this once per file. The reference must not be used after another key is added to doc: the
    // ordered object keeps its members in a vector, which may move them.
    Json& files = doc["files"];
    if (!files.is_array()) files = Json::array();
    if (container) {
        // The null holds the first place for the name, which setName then fills in.
        Json f = {{"name", nullptr}, {"length", s.dataBytes}, {"status", "protected"}};
        setName(f, "name", o.input);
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
                {"reach_slices", p.n - p.k},
                {"reach_burst_bytes", static_cast<uint64_t>(p.n - p.k - 1) * s.slice},
                {"reach_errors_per_codeword", (p.n - p.k) / 2},
                {"memory_in_flight", protectMemory(p.n, s.slice)}};
    setName(out, "name", output);
    Json volumes = Json::array();
    if (s.outputs.size() > 1)
        for (const std::string& name : s.outputs) {
            Json v = {{"name", nullptr}};
            setName(v, "name", name);
            volumes.push_back(v);
        }
    out["volumes"] = volumes;
    // Fetched only after the last use of files, as inserting this key can invalidate that
    // reference.
    Json& outputs = doc["outputs"];
    if (!outputs.is_array()) outputs = Json::array();
    outputs.push_back(out);
}

void writeJson(std::FILE* to, Json& doc, int exitStatus, const std::string& error) {
    doc["exit_status"] = exitStatus;
    // An error replaces a result set earlier, while files and outputs already recorded stay in the
    // document.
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
