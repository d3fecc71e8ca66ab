// The progress line on a terminal: a shorter text drawn after a longer one leaves nothing of
// it behind, and clearing blanks the whole line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/progress.h"

namespace {

TEST(Progress, EachLineCoversTheLongestBeforeIt) {
    const std::string dir = ruxrs::makeScratchDirectory("ruxrs-unit-");
    const std::string path = dir + "/line";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ruxrs::TerminalLine line(f);
    const std::vector<std::string> texts = {"verifying 12%  ETA 0:04 812.3 MB/s", "verifying 13%", "v", ""};
    for (const std::string& t : texts) line.show(t);
    line.clear();
    std::fclose(f);
    std::string written;
    {
        std::ifstream in(path, std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(dir);

    // What a terminal shows after each carriage return-led piece: the line so far, overwritten.
    std::vector<std::string> pieces;
    for (size_t at = 0; at < written.size();) {
        ASSERT_EQ(written[at], '\r') << written;
        const size_t next = written.find('\r', at + 1);
        pieces.push_back(written.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next == std::string::npos ? written.size() : next;
    }
    ASSERT_GE(pieces.size(), texts.size() + 1) << written;
    size_t widest = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        widest = std::max(widest, texts[i].size());
        EXPECT_EQ(pieces[i].substr(0, texts[i].size()), texts[i]);
        EXPECT_GE(pieces[i].size(), widest) << "leftovers of a longer line after '" << texts[i] << "'";
        EXPECT_EQ(pieces[i].find_first_not_of(' ', texts[i].size()), std::string::npos) << pieces[i];
    }
    EXPECT_EQ(pieces[texts.size()], std::string(widest, ' '));
}

}  // namespace
