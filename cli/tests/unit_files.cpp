// The tool's files (files.h) on this platform: outputs that refuse or replace existing
// files, publish only whole files and leave no temporary behind, outputs of a known size
// written out of order from several threads, in-place replacement keeping a numbered
// backup, and positional reads that leave sequential reading alone. File names include
// non-ASCII characters, which Windows receives converted from UTF-8; and the host tag that
// temporary names carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/directories.h"
#include "platform/files_platform.h"
#include "protect/file_list.h"

namespace {

using ruxrs::Input;
using ruxrs::Output;
using ruxrs::OutputOptions;
using ruxrs::ToolError;

std::filesystem::path fs(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::vector<uint8_t> bytesOf(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(size);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

class Files : public ::testing::Test {
protected:
    std::string dir = ruxrs::makeScratchDirectory("ruxrs-unit-");
    ~Files() override {
        std::error_code ec;
        std::filesystem::remove_all(fs(dir), ec);
    }
    std::string at(const std::string& name) const { return dir + "/" + name; }
    std::vector<uint8_t> read(const std::string& name) const {
        std::ifstream f(fs(at(name)), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    void put(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream f(fs(at(name)), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(fs(dir))) {
            const std::u8string n = e.path().filename().u8string();
            v.emplace_back(n.begin(), n.end());
        }
        std::sort(v.begin(), v.end());
        return v;
    }
};

// A refusal names the file, suggests --force and has status 2; the existing file stays.
void expectRefusal(const std::function<void()>& f, const std::string& name) {
    try {
        f();
        ADD_FAILURE() << "not refused";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.exitStatus(), ruxrs::kExitUsage);
        EXPECT_NE(std::string(e.what()).find("'" + name + "'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("--force"), std::string::npos) << e.what();
    }
}

TEST_F(Files, AnExistingFileIsReplacedOnlyWhenForcedAndOnlyByAWholeCommittedFile) {
    const std::string name = at("r\xC3\xA9sultat \xE2\x82\xAC.bin");  // "résultat €.bin"
    const std::vector<uint8_t> old = bytesOf(1000, 1), fresh = bytesOf(300000, 2);
    put("r\xC3\xA9sultat \xE2\x82\xAC.bin", old);

    // Refused at once without force.
    expectRefusal([&] { Output out(name, nullptr, OutputOptions{}); }, name);
    // Refused at commit when the name appears while the output is written.
    std::filesystem::remove(fs(name));
    {
        Output out(name, nullptr, OutputOptions{});
        out.write(fresh.data(), fresh.size());
        put("r\xC3\xA9sultat \xE2\x82\xAC.bin", old);
        expectRefusal([&] { out.commit(); }, name);
    }
    EXPECT_EQ(read("r\xC3\xA9sultat \xE2\x82\xAC.bin"), old);
    // Not committed: the old file stays as it was.
    {
        Output out(name, nullptr, OutputOptions{.force = true, .size = std::nullopt});
        out.write(fresh.data(), fresh.size());
    }
    EXPECT_EQ(read("r\xC3\xA9sultat \xE2\x82\xAC.bin"), old);
    // Forced and committed, by the options and by the old form.
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form);
        const std::vector<uint8_t> bytes = bytesOf(5000 + static_cast<size_t>(form), 3u + static_cast<uint32_t>(form));
        {
            std::unique_ptr<Output> out =
                form == 0 ? std::make_unique<Output>(name, nullptr, OutputOptions{.force = true, .size = std::nullopt})
                          : std::make_unique<Output>(name, nullptr);
            out->write(bytes.data(), 100);
            out->write(bytes.data() + 100, bytes.size() - 100);
            out->writeAt(bytes.data(), 7, 0);  // rewritten in place
            out->commit();
        }
        EXPECT_EQ(read("r\xC3\xA9sultat \xE2\x82\xAC.bin"), bytes);
        EXPECT_EQ(ruxrs::fileSize(name), bytes.size());
    }
    // No temporary file of any of these outputs is left.
    EXPECT_EQ(names(), std::vector<std::string>{"r\xC3\xA9sultat \xE2\x82\xAC.bin"});
}

TEST_F(Files, AnOutputOfKnownSizeTakesPiecesInAnyOrderFromSeveralThreads) {
    const std::vector<uint8_t> data = bytesOf(3 * 1000 * 1000 + 17, 9);
    const size_t piece = 4093;
    const size_t pieces = (data.size() + piece - 1) / piece;
    std::vector<size_t> order(pieces);
    std::iota(order.begin(), order.end(), size_t{0});
    std::shuffle(order.begin(), order.end(), std::mt19937(4));
    {
        Output out(at("sized"), nullptr, OutputOptions{.force = false, .size = data.size()});
        std::vector<std::thread> threads;
        const unsigned workers = 6;
        for (unsigned w = 0; w < workers; ++w) {
            threads.emplace_back([&, w] {
                for (size_t i = w; i < pieces; i += workers) {
                    const size_t p = order[i];
                    const size_t len = std::min(piece, data.size() - p * piece);
                    out.writeAt(data.data() + p * piece, len, static_cast<uint64_t>(p) * piece);
                }
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_FALSE(ruxrs::fileExists(at("sized")));  // not before the commit
        out.commit();
    }
    EXPECT_EQ(read("sized"), data);
    // Standard output cannot be written out of order.
    EXPECT_THROW(Output("-", nullptr, OutputOptions{.force = false, .size = 10}), ToolError);
    EXPECT_EQ(names(), std::vector<std::string>{"sized"});
}

TEST_F(Files, ReplacingKeepsTheDamagedFileUnderTheFirstFreeNumberedName) {
    const std::string base = "d\xC3\xB6n\xC3\xA9\x65s";  // "dönées"
    const std::vector<uint8_t> damaged = bytesOf(70000, 5), repaired = bytesOf(70000, 6),
                               older = bytesOf(10, 7);
    put(base, damaged);
    put(base + ".1", older);  // an earlier backup, kept
    {
        Input in(at(base));  // the damaged file is still open while it is replaced
        std::vector<uint8_t> head(100);
        ASSERT_EQ(in.readFull(head.data(), head.size()), head.size());
        Output out(at(base), nullptr, OutputOptions{.force = true, .size = repaired.size()});
        out.writeAt(repaired.data(), repaired.size(), 0);
        EXPECT_EQ(ruxrs::replaceKeepingBackup(at(base), out), at(base + ".2"));
        // The open input still reads the damaged bytes.
        std::vector<uint8_t> rest(damaged.size() - 100);
        ASSERT_EQ(in.readFull(rest.data(), rest.size()), rest.size());
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), damaged.begin() + 100));
    }
    EXPECT_EQ(read(base), repaired);
    EXPECT_EQ(read(base + ".1"), older);
    EXPECT_EQ(read(base + ".2"), damaged);
    EXPECT_EQ(names(), (std::vector<std::string>{base, base + ".1", base + ".2"}));
}

TEST_F(Files, ReadsAtOffsetsFromSeveralThreadsLeaveSequentialReadingWhereItWas) {
    const std::vector<uint8_t> data = bytesOf(1 << 20, 8);
    put("in", data);
    Input in(at("in"));
    ASSERT_TRUE(in.isRegularFile());
    EXPECT_EQ(in.size(), data.size());
    std::vector<uint8_t> first(1000);
    ASSERT_EQ(in.readFull(first.data(), first.size()), first.size());
    std::vector<std::thread> threads;
    std::vector<int> good(4, 0);
    for (unsigned w = 0; w < 4; ++w) {
        threads.emplace_back([&, w] {
            std::mt19937 rng(w);
            std::vector<uint8_t> buf(5000);
            int ok = 1;
            for (int i = 0; i < 200; ++i) {
                const size_t off = rng() % (data.size() - 2000);
                const size_t got = in.readAt(buf.data(), buf.size(), off);
                ok &= got == std::min(buf.size(), data.size() - off) &&
                      std::equal(buf.begin(), buf.begin() + static_cast<long>(got), data.begin() + static_cast<long>(off));
            }
            good[w] = ok;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good, std::vector<int>(4, 1));
    // Past the end a positional read returns what there is.
    std::vector<uint8_t> tail(100);
    EXPECT_EQ(in.readAt(tail.data(), tail.size(), data.size() - 40), 40u);
    EXPECT_EQ(in.readAt(tail.data(), tail.size(), data.size() + 5), 0u);
    // Sequential reading resumes at byte 1000.
    std::vector<uint8_t> rest(data.size());
    EXPECT_EQ(in.readFull(rest.data(), rest.size()), data.size() - 1000);
    EXPECT_TRUE(std::equal(data.begin() + 1000, data.end(), rest.begin()));
}

// A host name goes into temporary names as a safe, bounded tag: any byte outside letters,
// digits, '.', '_' and '-' (a separator, a space, UTF-8) is made '_', and a long name is cut.
TEST(TemporaryNames, CarryTheHostAsASafeBoundedTag) {
    using ruxrs::files_detail::hostTag;
    const struct {
        std::string name, tag;
    } cases[] = {
        {"build-7.example.org", "build-7.example.org"},
        {"a/b\\c:d e*f", "a_b_c_d_e_f"},
        {"h\xc3\xa9te", "h__te"},
        {"", "unnamed"},
        {std::string(40, 'x'), std::string(ruxrs::files_detail::kHostTagLength, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(hostTag(c.name), c.tag) << c.name;
    EXPECT_EQ(ruxrs::files_detail::temporaryPathFor("dir/out.rux", "h-1", 4242, 0xbadf00d),
              "dir/.out.rux.ruxrs-h-1-4242-0badf00d");
}

// What a walk of a directory leaves out: the names the tool gives its temporary files, of
// this version and of the earlier ones, and nothing else.
TEST(TemporaryNames, AreRecognisedInADirectoryListing) {
    using ruxrs::isTemporaryName;
    const std::string made = ruxrs::files_detail::temporaryPathFor("out.rux", "h-1", 4242, 0xbadf00d);
    EXPECT_TRUE(isTemporaryName(made)) << made;
    EXPECT_TRUE(isTemporaryName(".out.rux.ruxrs-4242-0badf00d"));
    EXPECT_TRUE(isTemporaryName(".out.rux.ruxrs-0badf00d"));
    for (const char* kept : {"out.rux", ".hidden", "a.ruxrs-h-1-0badf00d", ".ruxrs-0badf00d", ".x.ruxrs-"})
        EXPECT_FALSE(isTemporaryName(kept)) << kept;
}

TEST(RecoveryNames, OfADirectoryLieBesideIt) {
    EXPECT_EQ(ruxrs::defaultRecoveryName("photos.tar"), "photos.tar.rux");
    EXPECT_EQ(ruxrs::defaultRecoveryName("photos/"), "photos.rux");
    EXPECT_EQ(ruxrs::defaultRecoveryName("a/b//"), "a/b.rux");
}

}  // namespace
