// Many files in one recovery set: directories walked with --recursive, and protected files
// found again by their content when renamed, moved, or given on the command line.
#include "cli_test.h"

namespace clitest {
namespace {

using Json = nlohmann::json;

fs::path u8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

class FilesTest : public CliTest {
public:
    void remove(const std::string& name) { fs::remove(u8(box.path(name))); }
    void write(const std::string& name, const Bytes& b) {
        fs::create_directories(u8(box.path(name)).parent_path());
        writeFile(box.path(name), b);
    }
    void move(const std::string& from, const std::string& to) {
        fs::create_directories(u8(box.path(to)).parent_path());
        fs::rename(u8(box.path(from)), u8(box.path(to)));
    }
    bool has(const std::string& name) const { return fs::exists(u8(box.path(name))); }

    // The tool's --json document of a run.
    Json runJson(const std::string& args) {
        last = run(args + " --json");
        try {
            return Json::parse(last.out);
        } catch (const Json::exception& e) {
            ADD_FAILURE() << args << ": not one JSON document (" << e.what() << "):\n" << last.out << last.err;
            return Json::object();
        }
    }
    static Json fileNamed(const Json& doc, const std::string& name) {
        for (const Json& f : doc["files"])
            if (f["name"] == name) return f;
        ADD_FAILURE() << "no file " << name << " in " << doc.dump();
        return Json::object();
    }

    RunResult last;
};

// What happened to file a of the set {a, sub/b, c}, and where it is to be found. a alone
// is far beyond what the parity rebuilds: it is restored only from a copy found.
struct Moved {
    const char* what;
    // Changes the files; returns the bytes the copy it leaves must keep ("" copy: none).
    Bytes (*change)(FilesTest& t, const Bytes& a);
    const char* extra;    // named after the recovery file
    const char* foundAs;  // "": not found
    const char* copy;     // a file that must be left as it is
};

Bytes renamed(FilesTest& t, const Bytes& a) {
    t.move("a", "a renamed");
    return a;
}

Bytes renamedAndDamaged(FilesTest& t, const Bytes& a) {
    Bytes d = a;
    burst(d, 100000, 5000, 41);
    insertAt(d, 200000, 7);
    eraseAt(d, 250000);
    t.write("sub/a.old", d);
    t.remove("a");
    return d;
}

Bytes movedAway(FilesTest& t, const Bytes& a) {
    t.move("a", "elsewhere/deeper/a");
    return a;
}

Bytes deleted(FilesTest& t, const Bytes&) {
    t.remove("a");
    return {};
}

Bytes anotherInItsPlace(FilesTest& t, const Bytes& a) {
    t.move("a", "a.moved");
    t.write("a", randomBytes(123456, 42));
    return a;
}

Bytes unusualName(FilesTest& t, const Bytes& a) {
    t.move("a", "sub/\xc3\xbc \xc3\xb1 \xe5\x90\x8d\xe5\x89\x8d it's.bin");
    return a;
}

TEST_F(FilesTest, AFileNotFoundUnderItsNameIsFoundByItsContentAndRestoredUnderItsName) {
    const Moved cases[] = {
        {"renamed", renamed, "", "a renamed", "a renamed"},
        {"renamed and damaged", renamedAndDamaged, "", "sub/a.old", "sub/a.old"},
        {"given as an extra argument", movedAway, " elsewhere/deeper/a", "elsewhere/deeper/a", "elsewhere/deeper/a"},
        {"moved out of reach, not named", movedAway, "", "", "elsewhere/deeper/a"},
        {"missing with nothing to find", deleted, "", "", ""},
        // Only a missing file is looked for in the set's directories.
        {"another file under its name, the moved one not named", anotherInItsPlace, "", "", "a.moved"},
        {"another file under its name, the moved one named", anotherInItsPlace, " a.moved", "a.moved", "a.moved"},
        {"renamed to an unusual name", unusualName, "",
         "sub/\xc3\xbc \xc3\xb1 \xe5\x90\x8d\xe5\x89\x8d it's.bin", "sub/\xc3\xbc \xc3\xb1 \xe5\x90\x8d\xe5\x89\x8d it's.bin"},
    };
    const Bytes a = randomBytes(300000, 43), b = randomBytes(60000, 44), c = randomBytes(5000, 45);
    for (const Moved& m : cases) {
        SCOPED_TRACE(m.what);
        for (const auto& e : fs::directory_iterator(u8(box.path("")))) fs::remove_all(e.path());
        write("a", a);
        write("sub/b", b);
        write("c", c);
        ASSERT_EQ(run("create -o set.rux a sub/b c").status, 0) << last.err;
        const Bytes copy = m.change(*this, a);
        const std::string extra = std::string(m.extra).empty() ? "" : std::string(" '").append(m.extra + 1).append("'");
        const bool found = *m.foundAs != '\0';

        const Json v = runJson("verify set.rux" + extra);
        EXPECT_EQ(last.status, 1) << last.out;
        const Json fa = fileNamed(v, "a");
        EXPECT_EQ(fa["found_as"], found ? Json(m.foundAs) : Json(nullptr)) << v.dump();
        if (found) {
            EXPECT_EQ(fa["length_now"], copy.size()) << v.dump();
        }
        EXPECT_EQ(fa["status"], !has("a") ? "missing" : found ? "damaged" : "another file") << v.dump();
        EXPECT_EQ(fileNamed(v, "c")["status"], "intact") << v.dump();
        if (found) {
            EXPECT_EQ(fileNamed(v, "sub/b")["status"], "intact") << v.dump();  // shares a slice with a
        }

        const RunResult r = run("repair set.rux" + extra, "a", &a);
        EXPECT_EQ(r.status, found ? 0 : 1) << r.out << r.err;
        if (found) {
            EXPECT_TRUE(contains(r.out, std::string("file a found as ").append(m.foundAs))) << r.out;
            EXPECT_EQ(file("a"), a);
            EXPECT_EQ(run("verify set.rux").status, 0);
        } else if (m.change == deleted) {
            EXPECT_FALSE(has("a"));
        }
        if (*m.copy != '\0') {
            EXPECT_EQ(file(m.copy), copy) << "the copy found was changed";
        }
        EXPECT_EQ(file("sub/b"), b);
    }
}

// A small file that shares its slices with its neighbours is recognised with their bytes;
// read from where it was found, the neighbours are intact and left alone.
TEST_F(FilesTest, ASmallFileBetweenOthersIsFoundRenamed) {
    const Bytes a = randomBytes(40000, 46), small = randomBytes(300, 47), c = randomBytes(40000, 48);
    write("a", a);
    write("small", small);
    write("c", c);
    ASSERT_EQ(run("create -o set.rux a small c").status, 0) << last.err;
    move("small", "tiny renamed");
    const RunResult r = run("repair set.rux", "small", &small);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "file small found as tiny renamed")) << r.out;
    EXPECT_FALSE(contains(r.out, "file a:") || contains(r.out, "file c:")) << r.out;
    EXPECT_FALSE(has("a.1") || has("c.1"));
    EXPECT_EQ(file("small"), small);
    EXPECT_EQ(file("tiny renamed"), small);
}

TEST_F(FilesTest, ExtraFilesGoWithARecoveryFileOnly) {
    write("f", randomBytes(5000, 49));
    ASSERT_EQ(run("encode f f.rxc").status, 0);
    for (const char* cmd : {"verify f.rxc f", "repair f.rxc f"}) {
        const RunResult r = run(cmd);
        EXPECT_EQ(r.status, 2) << cmd;
        EXPECT_TRUE(contains(r.err, "is not a recovery file")) << r.err;
    }
}

// A tree: nested directories, an empty one, names in UTF-8 with spaces and quotes, a
// temporary file of the tool's and (POSIX) a symbolic link, which are left out.
TEST_F(FilesTest, RecursiveProtectsTheRegularFilesOfATreeInOrderOfTheirPaths) {
    const std::string odd = "t/sub/\xc3\xbc x it's";
    write("t/a", randomBytes(20000, 50));
    write("t/sub/deep/b", randomBytes(3000, 51));
    write(odd, randomBytes(500, 52));
    fs::create_directories(u8(box.path("t/empty/inner")));
    fs::create_directories(u8(box.path("nothing/at all")));
#ifndef _WIN32
    fs::create_symlink("a", u8(box.path("t/link")));
    fs::create_directory_symlink("sub", u8(box.path("t/dirlink")));
#endif
    RunResult r = run("create -o set.rux t");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "'t' is a directory: give --recursive (-R)")) << r.err;
    r = run("create -R -o set.rux nothing");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "'nothing': no regular file")) << r.err;
    EXPECT_FALSE(has("set.rux"));

    const std::vector<std::string> names = {"t/a", "t/sub/deep/b", odd};
    // Run without the fixture's check that no temporary file is left: one is there.
    write("t/.a.ruxrs-host-1-0000abcd", randomBytes(10, 53));
    last = box.ruxrs("create -R -o set.rux t --json");
    remove("t/.a.ruxrs-host-1-0000abcd");
    ASSERT_EQ(last.status, 0) << last.err;
    const Json c = Json::parse(last.out);
    std::vector<std::string> got;
    for (const Json& f : c["files"]) got.push_back(f["name"]);
    EXPECT_EQ(got, names);
    EXPECT_EQ(run("verify set.rux").status, 0);

    // Inside the tree, the recovery file itself is left out when made again; names are
    // relative to it. Without -o a directory's recovery file lies beside it.
    for (const char* cmd : {"create -R -o t/in.rux t", "create -R -f -o t/in.rux t/"}) {
        const Json again = runJson(cmd);
        ASSERT_EQ(last.status, 0) << cmd << last.err;
        got.clear();
        for (const Json& f : again["files"]) got.push_back(f["name"]);
        EXPECT_EQ(got, (std::vector<std::string>{"a", "sub/deep/b", odd.substr(2)})) << cmd;
    }
    ASSERT_EQ(run("create -R t/sub/").status, 0) << last.err;
    EXPECT_TRUE(has("t/sub.rux"));
    move("t/sub/deep/b", "t/sub/b moved");
    r = run("repair t/sub.rux", "t/sub/deep/b", nullptr);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "file sub/deep/b found as sub/b moved")) << r.out;
    EXPECT_EQ(file("t/sub/deep/b"), file("t/sub/b moved"));
}

}  // namespace
}  // namespace clitest
