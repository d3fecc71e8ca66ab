// A progress bar on standard error, drawn only when standard error is a terminal and the
// user did not ask for quiet; redrawn at most ten times a second. When standard error is not
// a terminal nothing is drawn: only the result is printed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace ruxrs {

// One line of a terminal rewritten in place. Each text is padded with spaces to the widest
// drawn before it, so that no character of a longer line stays behind (spaces, not escape
// sequences: the Windows console takes those only when asked to).
class TerminalLine {
public:
    explicit TerminalLine(std::FILE* to) : to_(to) {}
    void show(const std::string& text);
    void clear();  // blanks the line and returns to its start

private:
    std::FILE* to_;
    size_t width_ = 0;  // the widest text shown
};

class Progress {
public:
    // total 0: unknown (a stream); the bar then shows bytes and speed only.
    Progress(bool wanted, std::string label, uint64_t total);
    ~Progress();
    void update(uint64_t done);
    void finish();  // clears the bar

private:
    void draw(uint64_t done);
    bool enabled_;
    bool drawn_ = false;
    TerminalLine line_;
    std::string label_;
    uint64_t total_;
    std::chrono::steady_clock::time_point start_, last_;
};

// "12.3 MB" style sizes for messages (decimal units).
std::string humanBytes(uint64_t bytes);

}  // namespace ruxrs
