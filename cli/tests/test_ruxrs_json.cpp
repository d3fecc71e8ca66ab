// The --json documents of cli/JSON.md, read back with nlohmann/json and checked against the
// files' real state: the original byte for byte, and the damage the tests made.
#include <nlohmann/json.hpp>

#include "cli_test.h"

using namespace clitest;
using Json = nlohmann::json;

namespace {

// A word for the command line that the shell (or, on Windows, the harness) gives the tool
// as it is: single quotes, and a single quote itself in double quotes.
std::string shellWord(const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
    return q + "'";
}

class JsonTest : public CliTest {
protected:
    // Runs the tool with --json; the stream named (standard output unless the data goes
    // there) must hold one JSON document and nothing else, whose exit status is the tool's.
    Json runJson(const std::string& args, const std::string& written = "", const Bytes* original = nullptr,
                 bool onStderr = false) {
        last = run(args + " --json", written, original);
        const std::string& text = onStderr ? last.err : last.out;
        Json doc;
        try {
            doc = Json::parse(text);
        } catch (const Json::exception& e) {
            ADD_FAILURE() << args << ": not one JSON document (" << e.what() << "):\n" << text;
            return Json::object();
        }
        EXPECT_TRUE(doc.is_object()) << text;
        EXPECT_EQ(doc.value("exit_status", -1), last.status) << text;
        EXPECT_EQ(doc.value("tool", ""), "ruxrs") << text;
        EXPECT_TRUE(doc["format_version"].is_number_integer()) << text;
        return doc;
    }

    // The one entry of doc's files named name.
    static Json fileNamed(const Json& doc, const std::string& name) {
        for (const Json& f : doc["files"])
            if (f["name"] == name) return f;
        ADD_FAILURE() << "no file " << name << " in " << doc.dump();
        return Json::object();
    }

    // The ranges of a list of {first, last} objects, optionally only those of file.
    static Ranges rangesOf(const Json& list, const char* file = nullptr) {
        Ranges r;
        for (const Json& x : list)
            if (file == nullptr || x["file"] == file) r.emplace_back(x["first"].get<uint64_t>(), x["last"].get<uint64_t>());
        return r;
    }

    RunResult last;
};

// The data ranges of data slices 0, 2, 4, ... of every region: eight damaged slices of
// sixteen where a region of RS(20,16) rebuilds four, so that none is restored, and none
// touches another: 24 ranges in three regions.
Ranges everyOtherSlice(const Layout& l) {
    Ranges ranges;
    for (const Region& r : l.regions)
        for (uint64_t i = 0; i < 16; i += 2) ranges.push_back(slicesHit(r, i * r.slice, std::min(r.slice, r.length - i * r.slice)));
    return ranges;
}

TEST_F(JsonTest, IntactFilesAreSaidIntactByEveryCommand) {
    const Bytes data = randomBytes(300000, 81);
    writeFile(box.path("f"), data);
    Json c = runJson("create f");
    EXPECT_EQ(c["command"], "create");
    EXPECT_EQ(c["result"], "protected");
    EXPECT_EQ(c["files"], Json::parse(R"([{"name":"f","length":300000,"status":"protected","in":"f.rux"}])"));
    EXPECT_EQ(c["outputs"][0]["bytes"].get<uint64_t>(), fs::file_size(fs::path(box.path("f.rux"))));
    Json e = runJson("encode f c");
    EXPECT_EQ(e["outputs"][0]["bytes"].get<uint64_t>(), fs::file_size(fs::path(box.path("c"))));
    EXPECT_EQ(e["files"][0]["length"], 300000);
    const std::pair<const char*, const char*> commands[] = {
        {"verify f.rux", "f"}, {"repair f.rux", "f"}, {"verify c", "f"}, {"decode c out", "out"}};
    for (const auto& [cmd, exact] : commands) {
        SCOPED_TRACE(cmd);
        const Json d = runJson(cmd, exact, &data);
        EXPECT_EQ(last.status, 0);
        EXPECT_EQ(d["result"], "intact");
        ASSERT_EQ(d["files"].size(), 1u);
        EXPECT_EQ(d["files"][0]["status"], "intact");
        EXPECT_EQ(d["files"][0]["length"], 300000);
        EXPECT_EQ(d["counts"]["slices_damaged"], 0);
        EXPECT_EQ(d["unrestored"], Json::array());
        EXPECT_EQ(d["damage_map"]["regions"], Json::array());
    }
    EXPECT_EQ(file("out"), data);
    EXPECT_EQ(file("f"), data);
}

// A burst within reach: verify maps it to the slices it hit, the parity they cost, and
// the same counts as the text report; repair and decode restore the original and say so.
TEST_F(JsonTest, DamageWithinReachIsMappedAndRepaired) {
    const Bytes data = randomBytes(300000, 82);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run("create f").status, 0);
    ASSERT_EQ(run("encode f c").status, 0);
    const Layout l = layoutOf(data.size(), 255, 223, false);
    const uint64_t from = 5000, count = 20000;
    Bytes damaged = data;
    burst(damaged, from, count, 83);
    writeFile(box.path("f"), damaged);
    const auto hit = slicesHit(l.regions[0], from, count);
    const uint64_t slicesDamaged = (hit.second - hit.first) / l.fullSlice + 1;

    const Json v = runJson("verify f.rux");
    EXPECT_EQ(last.status, 1);
    EXPECT_EQ(v["result"], "repairable");
    EXPECT_EQ(fileNamed(v, "f")["status"], "damaged");
    const Json& map = v["damage_map"];
    ASSERT_EQ(map["files"].size(), 1u) << map.dump();
    EXPECT_EQ(map["files"][0]["name"], "f");
    EXPECT_EQ(rangesOf(map["files"][0]["ranges"]), (Ranges{hit})) << map.dump();
    EXPECT_EQ(map["files"][0]["ranges"][0]["state"], "rebuilt");
    ASSERT_EQ(map["regions"].size(), 1u);
    EXPECT_EQ(map["regions"][0]["parity_used"], slicesDamaged);
    EXPECT_EQ(map["regions"][0]["parity_available"], 32);
    EXPECT_EQ(map["regions"][0]["within_reach"], true);
    EXPECT_EQ(map["regions"][0]["data_slices"]["rebuilt"], slicesDamaged);
    // The counts are the text report's.
    const RunResult text = run("verify f.rux");
    const std::vector<uint64_t> d = numbersOf(text.out, "damage: ");
    ASSERT_GE(d.size(), 6u) << text.out;
    EXPECT_EQ(v["counts"]["slices_damaged"], d[0]);
    EXPECT_EQ(v["counts"]["slices"], d[1]);
    EXPECT_EQ(v["counts"]["slices_rebuilt"], d[3]);
    EXPECT_EQ(v["counts"]["bytes_corrected"], d[5]);
    EXPECT_EQ(file("f"), damaged);

    const Json r = runJson("repair f.rux", "f", &data);
    EXPECT_EQ(last.status, 0);
    EXPECT_EQ(r["result"], "repaired");
    EXPECT_EQ(fileNamed(r, "f")["status"], "repaired");
    const std::string backup = fileNamed(r, "f").value("backup", "");
    EXPECT_TRUE(backup.size() >= 3 && backup.substr(backup.size() - 3) == "f.1") << backup;
    EXPECT_EQ(file("f"), data);
    EXPECT_EQ(file("f.1"), damaged);

    Bytes container = file("c");
    burst(container, kHeaderBytes + from, count, 84);
    writeFile(box.path("c"), container);
    const Json dec = runJson("decode c out", "out", &data);
    EXPECT_EQ(last.status, 0);
    EXPECT_EQ(dec["result"], "repaired");
    EXPECT_EQ(dec["files"][0]["status"], "repaired");
    EXPECT_EQ(dec["output"], "out");
    EXPECT_EQ(rangesOf(dec["damage_map"]["files"][0]["ranges"]), (Ranges{hit}));
    EXPECT_EQ(file("out"), data);
}

// Damage beyond reach: every range is listed (the text lists 20), exactly the slices
// damaged, and the files are left as they are.
TEST_F(JsonTest, DamageBeyondReachListsEveryRange) {
    const Bytes data = randomBytes(kThreeRegions, 85);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run(std::string("create ") + kSmallCode + " f").status, 0);
    const Layout l = layoutOf(kThreeRegions, 20, 16, false);
    Bytes damaged = data;
    for (const Region& r : l.regions)
        for (uint64_t i = 0; i < 16; i += 2) burst(damaged, r.begin + i * r.slice, std::min(r.slice, r.length - i * r.slice), 86);
    writeFile(box.path("f"), damaged);
    const Ranges expected = everyOtherSlice(l);
    ASSERT_GT(expected.size(), kRangesShown);
    uint64_t bytes = 0;
    for (const auto& x : expected) bytes += x.second - x.first + 1;
    for (const char* cmd : {"verify f.rux", "repair f.rux"}) {
        SCOPED_TRACE(cmd);
        const Json j = runJson(cmd);
        EXPECT_EQ(last.status, 1);
        EXPECT_EQ(j["result"], "not restored");
        EXPECT_EQ(rangesOf(j["unrestored"], "f"), expected);
        EXPECT_EQ(j["counts"]["unrestored_ranges"], expected.size());
        EXPECT_EQ(j["counts"]["unrestored_bytes"], bytes);
        EXPECT_EQ(j["counts"]["slices_unrestored"], expected.size());
        const Json f = fileNamed(j, "f");
        EXPECT_EQ(f["status"], "not restored");
        EXPECT_EQ(f["unrestored_bytes"], bytes);
        ASSERT_EQ(j["damage_map"]["regions"].size(), 3u);
        for (const Json& g : j["damage_map"]["regions"]) {
            EXPECT_EQ(g["parity_used"], 8);
            EXPECT_EQ(g["parity_available"], 4);
            EXPECT_EQ(g["within_reach"], false);
        }
        EXPECT_EQ(file("f"), damaged);
    }
    EXPECT_FALSE(exists(box.path("f.1")));
}

// A missing file of a set, named so and restored; a file that is another file, named so
// and left alone.
TEST_F(JsonTest, AMissingFileAndAnotherFileAreNamedSo) {
    const Bytes a = randomBytes(300000, 87), b = randomBytes(1000, 88), other = randomBytes(200000, 89);
    writeFile(box.path("a"), a);
    writeFile(box.path("b"), b);
    ASSERT_EQ(run("create -o set.rux a b").status, 0);
    fs::remove(fs::path(box.path("b")));
    const Json v = runJson("verify set.rux");
    EXPECT_EQ(last.status, 1);
    EXPECT_EQ(v["result"], "repairable");
    EXPECT_EQ(fileNamed(v, "b")["status"], "missing");
    EXPECT_TRUE(fileNamed(v, "b")["length_now"].is_null());
    EXPECT_EQ(fileNamed(v, "b")["length"], 1000);
    const Json r = runJson("repair set.rux", "b", &b);
    EXPECT_EQ(last.status, 0);
    EXPECT_EQ(fileNamed(r, "b")["status"], "repaired");
    EXPECT_TRUE(fileNamed(r, "b")["backup"].is_null());
    EXPECT_EQ(file("b"), b);

    writeFile(box.path("g"), a);
    ASSERT_EQ(run("create g").status, 0);
    writeFile(box.path("g"), other);
    for (const char* cmd : {"verify g.rux", "repair g.rux"}) {
        SCOPED_TRACE(cmd);
        const Json j = runJson(cmd);
        EXPECT_EQ(last.status, 1);
        EXPECT_EQ(j["result"], "another file");
        EXPECT_EQ(fileNamed(j, "g")["status"], "another file");
        EXPECT_EQ(fileNamed(j, "g")["length"], 300000);
        EXPECT_EQ(fileNamed(j, "g")["length_now"], 200000);
        EXPECT_EQ(j["unrestored"], Json::array());
        EXPECT_EQ(file("g"), other);
    }
    EXPECT_FALSE(exists(box.path("g.1")));
}

// Names as the file system has them: quotes, newlines, bytes that are not UTF-8 (Linux);
// on Windows, what its names may hold. (Backslashes, which no recorded name may hold, are
// in the error messages' names below.)
TEST_F(JsonTest, NamesAreEscapedAndInvalidUtf8IsGivenAsHex) {
    struct Name {
        std::string bytes, text, hex;  // hex: only for names that are not UTF-8
    };
    std::vector<Name> names = {
        {"it's", "it's", ""},
        {"na\xc3\xafve \xe2\x82\xac", "na\xc3\xafve \xe2\x82\xac", ""},
    };
#ifndef _WIN32
    names.push_back({"q\"b", "q\"b", ""});
    names.push_back({"line\nbreak", "line\nbreak", ""});
    names.push_back({"bad\xff\xfe" "end", "bad\xef\xbf\xbd\xef\xbf\xbd" "end", "626164fffe656e64"});
#endif
    std::string args = "create -o set.rux";
    for (size_t i = 0; i < names.size(); ++i) {
        writeFile(box.path(names[i].bytes), randomBytes(20000, static_cast<uint32_t>(90 + i)));
        args += ' ';
        args += shellWord(names[i].bytes);
    }
    const Json c = runJson(args);
    ASSERT_EQ(last.status, 0) << last.err;
    ASSERT_EQ(c["files"].size(), names.size());
    const Bytes original = file(names.back().bytes);
    Bytes damaged = original;
    burst(damaged, 10000, 200, 95);  // in slices of this file alone
    writeFile(box.path(names.back().bytes), damaged);
    for (const char* cmd : {"verify set.rux", "repair set.rux"}) {
        SCOPED_TRACE(cmd);
        const Json j = runJson(cmd);
        ASSERT_EQ(j["files"].size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            const Json& f = j["files"][i];
            EXPECT_EQ(f["name"], names[i].text);
            EXPECT_EQ(f.contains("name_hex"), !names[i].hex.empty());
            if (!names[i].hex.empty()) {
                EXPECT_EQ(f["name_hex"], names[i].hex);
            }
        }
        ASSERT_EQ(j["damage_map"]["files"].size(), 1u) << j.dump();
        EXPECT_EQ(j["damage_map"]["files"][0]["name"], names.back().text);
        EXPECT_EQ(j["damage_map"]["files"][0].value("name_hex", ""), names.back().hex);
    }
    EXPECT_EQ(file(names.back().bytes), original);
    EXPECT_EQ(file(names.back().bytes + ".1"), damaged);
}

// Usage, format and I/O errors: status 2 and a document that says why.
TEST_F(JsonTest, ErrorsGiveADocumentWithTheMessage) {
    writeFile(box.path("plain"), randomBytes(1000, 96));
    const struct {
        const char* args;
        const char* command;
        const char* says;
    } cases[] = {
        {"verify plain other", "verify", "is not a recovery file"},
        {"verify --bogus plain", "verify", "unknown option '--bogus'"},
        {"decode -n 5 plain out", "decode", "unknown option '-n'"},
        {"verify plain", "verify", "not a ruxrs container or recovery file"},
        {"repair absent.rux", "repair", "absent.rux"},
        {"create -o sub/x.rux plain", "create", ""},
        // A name with a quote, a backslash and a newline, in the message as it is.
        {"verify 'a\"b\\c\nd'", "verify", "'a\"b\\c\nd'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Json j = runJson(c.args);
        EXPECT_EQ(last.status, 2);
        EXPECT_EQ(j["result"], "error");
        EXPECT_EQ(j["command"], c.command);
        ASSERT_TRUE(j["error"].is_string());
        EXPECT_TRUE(contains(j["error"].get<std::string>(), c.says)) << j.dump();
        EXPECT_TRUE(contains(last.err, j["error"].get<std::string>())) << last.err;
    }
    EXPECT_FALSE(exists(box.path("out")));
}

// Every command's document gives the options it ran with, defaults included, in the
// shape of its command; a command line that did not read gives none.
TEST_F(JsonTest, TheOptionsRunWithAreInEveryDocument) {
    const Bytes data = randomBytes(200000, 98);
    writeFile(box.path("f"), data);
    const struct {
        const char* args;
        const char* options;
    } cases[] = {
        {"create -f f", R"({"quiet":false,"verbose":false,"threads":null,"memory_limit_mib":64,"n":255,"k":223,)"
                        R"("slice_size":null,"force":true,"recursive":false,"volumes":null,"volume_size":null})"},
        {"encode -n 20 -k 16 -s 2K -m 8 -j 2 -v f c", R"({"quiet":false,"verbose":true,"threads":2,)"
                                                      R"("memory_limit_mib":8,"n":20,"k":16,"slice_size":2048,"force":false})"},
        {"verify -q f.rux", R"({"quiet":true,"verbose":false,"threads":null,"memory_limit_mib":64,"decoder":"bm","other_files":[]})"},
        {"repair --decoder ee --no-backup f.rux", R"({"quiet":false,"verbose":false,"threads":null,)"
                                                  R"("memory_limit_mib":64,"decoder":"ee","backup":false,"purge":false,"other_files":[]})"},
        {"decode -m 100 c out", R"({"quiet":false,"verbose":false,"threads":null,"memory_limit_mib":100,)"
                                R"("decoder":"bm","force":false})"},
        {"repair -p f.rux f", R"({"quiet":false,"verbose":false,"threads":null,"memory_limit_mib":64,)"
                            R"("decoder":"bm","backup":true,"purge":true,"other_files":["f"]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Json d = runJson(c.args);
        EXPECT_EQ(last.status, 0) << d.dump();
        EXPECT_EQ(d["options"], Json::parse(c.options));
    }
    // Repair -p removed f.rux once f was found exact; decode wrote out from c.
    EXPECT_FALSE(exists(box.path("f.rux")));
    EXPECT_EQ(file("out"), data);
    EXPECT_EQ(file("f"), data);
    for (const char* line : {"verify -m 1 c", "create -s 100K f", "repair -q -v c"}) {
        SCOPED_TRACE(line);
        const Json e = runJson(line);
        EXPECT_EQ(e["result"], "error");
        EXPECT_FALSE(e.contains("options")) << e.dump();
    }
}

// With the data on standard output, the document goes to standard error, alone.
TEST_F(JsonTest, DecodeToStandardOutputPutsTheDocumentOnStandardError) {
    const Bytes data = randomBytes(100000, 97);
    writeFile(box.path("f"), data);
    const Json e = runJson("encode f - > c", "", nullptr, true);
    EXPECT_EQ(e["outputs"][0]["bytes"].get<uint64_t>(), fs::file_size(fs::path(box.path("c"))));
    const Json d = runJson("decode c - > out", "out", &data, true);
    EXPECT_EQ(d["result"], "intact");
    EXPECT_EQ(d["output"], "-");
    EXPECT_EQ(file("out"), data);
}

}  // namespace
