// A progress bar on standard error, drawn only when standard error is a terminal and the
// user did not ask for quiet; redrawn at most ten times a second.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ruxrs {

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
    size_t width_ = 0;  // the widest line drawn, which finish() covers
    std::string label_;
    uint64_t total_;
    std::chrono::steady_clock::time_point start_, last_;
};

// "12.3 MB" style sizes for messages (decimal units).
std::string humanBytes(uint64_t bytes);

}  // namespace ruxrs
