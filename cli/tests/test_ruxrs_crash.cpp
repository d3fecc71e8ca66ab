// A run that is killed or interrupted: its temporary files are removed by the signal, or by
// the next run for the same output once their process is gone; nothing else is touched, and
// the original is never worse.
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "cli_test.h"

using namespace clitest;

namespace {

// No process has this id: above Linux's largest, and none on Windows.
constexpr uint64_t kGoneProcess = 2000000000;

std::string temporaryName(const std::string& target, uint64_t pid) {
    return "." + target + ".ruxrs-" + std::to_string(pid) + "-0badf00d";
}

// A rerun removes what a killed run for the same output left, and only that: not the
// temporary file of a live process, nor another output's, nor a name of another pattern.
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
            temporaryName(c.target, currentProcessId()),  // a live process's
            temporaryName("other", kGoneProcess),    // another output's
            std::string(".").append(c.target).append(".ruxrs-123-0badf00dx"),  // not the pattern
            std::string(".").append(c.target).append(".ruxrs-0badf00d"),     // an earlier version's, written just now
        };
        writeFile(box.path(stale), randomBytes(1000, 83));
        for (const std::string& k : kept) writeFile(box.path(k), randomBytes(1000, 84));
        // Named by an earlier version, without its process: removed once untouched for long.
        const std::string abandoned = std::string(".").append(c.target).append(".ruxrs-12345678");
        writeFile(box.path(abandoned), randomBytes(1000, 85));
        fs::last_write_time(fs::path(box.path(abandoned)), fs::file_time_type::clock::now() - std::chrono::hours(2));
        const RunResult r = box.ruxrs(c.command);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_FALSE(exists(box.path(stale)));
        EXPECT_FALSE(exists(box.path(abandoned)));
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
