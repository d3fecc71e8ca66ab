// A run that is killed or interrupted: its temporary files are removed by the signal, or by
// the next run on the same host for the same output once their process is gone; nothing
// else is touched, and the original is never worse.
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "cli_test.h"

using namespace clitest;

namespace {

// No process has this id: above Linux's largest, and none on Windows.
constexpr uint64_t kGoneProcess = 2000000000;

// The host as the names carry it: letters, digits, '.', '_' and '-' kept, other bytes
// made '_', 32 at most.
std::string thisHost() {
    std::string tag = currentHostName().substr(0, 32);
    for (char& c : tag)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') c = '_';
    return tag.empty() ? "unnamed" : tag;
}

// A temporary file's name for target, written on host by process pid.
std::string temporaryName(const std::string& target, uint64_t pid, const std::string& host = thisHost()) {
    return std::string(".").append(target).append(".ruxrs-").append(host).append("-").append(std::to_string(pid))
        .append("-0badf00d");
}

// The same as written by the version before the host was in the names.
std::string processOnlyName(const std::string& target, uint64_t pid) {
    return std::string(".").append(target).append(".ruxrs-").append(std::to_string(pid)).append("-0badf00d");
}

void makeOld(const std::string& path) {
    fs::last_write_time(fs::path(path), fs::file_time_type::clock::now() - std::chrono::hours(2));
}

// A rerun removes what a killed run on this host for the same output left, and only that:
// not the temporary file of a live process, nor another host's, whose process it cannot look
// up, nor another output's, nor a name of another pattern; names of earlier versions, which
// do not say the host, once untouched for an hour.
TEST_F(CliTest, ARerunRemovesTheStaleTemporaryFilesOfItsOwnOutputOnly) {
    const Bytes data = randomBytes(200000, 81);
    writeFile(box.path("f"), data);
    ASSERT_EQ(run("encode f c").status, 0);
    ASSERT_EQ(run("create f").status, 0);
    Bytes damaged = data;
    burst(damaged, 100, 5000, 82);
    const struct {
        const char* command;
        const char* target;
        bool damage;  // of f, before the command
    } cases[] = {{"create --force f", "f.rux", false}, {"decode --force c out", "out", false}, {"repair f.rux", "f", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.damage) writeFile(box.path("f"), damaged);
        const std::string stale = temporaryName(c.target, kGoneProcess);
        const std::vector<std::string> kept = {
            temporaryName(c.target, currentProcessId()),                  // a live process's
            temporaryName(c.target, kGoneProcess, thisHost() + "-other"),  // another host's
            temporaryName(c.target, kGoneProcess, "other"),
            temporaryName("other", kGoneProcess),  // another output's
            std::string(".").append(c.target).append(".ruxrs-123-0badf00dx"),  // not the pattern
            // Earlier versions', written just now.
            processOnlyName(c.target, kGoneProcess),
            std::string(".").append(c.target).append(".ruxrs-0badf00d"),
        };
        writeFile(box.path(stale), randomBytes(1000, 83));
        for (const std::string& k : kept) writeFile(box.path(k), randomBytes(1000, 84));
        // Named by earlier versions, without the host or without host and process: removed
        // once untouched for long, whatever process they name.
        const std::vector<std::string> abandoned = {processOnlyName(c.target, currentProcessId()),
                                                    std::string(".").append(c.target).append(".ruxrs-12345678")};
        for (const std::string& a : abandoned) {
            writeFile(box.path(a), randomBytes(1000, 85));
            makeOld(box.path(a));
        }
        const RunResult r = box.ruxrs(c.command);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_FALSE(exists(box.path(stale)));
        for (const std::string& a : abandoned) EXPECT_FALSE(exists(box.path(a))) << a;
        for (const std::string& k : kept) {
            EXPECT_TRUE(exists(box.path(k))) << k;
            fs::remove(fs::path(box.path(k)));
        }
        expectNoTemporaries();
        fs::remove(fs::path(box.path("f.1")));
    }
    EXPECT_EQ(file("f"), data);
    EXPECT_EQ(file("out"), data);
}

#ifndef _WIN32

// An interrupted create leaves no temporary file, and no recovery file: the signal's handler
// removes what it wrote, and the process ends by that signal. The file is large and sparse,
// so that the run is still going when the signal comes, whatever the machine.
TEST_F(CliTest, AnInterruptedCreateLeavesNoTemporaryFile) {
    std::ofstream(box.path("big"), std::ios::binary).close();
    fs::resize_file(fs::path(box.path("big")), uint64_t{4} << 30);
    for (const char* sig : {"TERM", "INT", "HUP"}) {
        SCOPED_TRACE(sig);
        // Waits (up to 20 s) for the temporary file to appear, then signals the run.
        const std::string script =
            "cd '" + box.path("") + "' && { " RUXRS_SHELL_COMMAND " create -q big & pid=$!; i=0; "
            "while [ $i -lt 2000 ] && ! ls -a | grep -q '^\\.big\\.rux\\.ruxrs-'; do sleep 0.01; i=$((i+1)); done; "
            "kill -" + sig + " $pid; wait $pid; echo $? > status; } 2>/dev/null";
        ASSERT_EQ(std::system(script.c_str()), 0);
        std::ifstream statusFile(box.path("status"));
        int status = -1;
        statusFile >> status;
        EXPECT_GT(status, 128) << "the run was not ended by the signal";
        EXPECT_FALSE(exists(box.path("big.rux")));
        fs::remove(fs::path(box.path("status")));
        expectNoTemporaries();
    }
}

#endif

}  // namespace
