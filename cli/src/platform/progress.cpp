/*
 * Turns byte counts into a status line redrawn in place on stderr. An update that passes the time
 * limit works out speed and remaining time from the average since construction, then hands the
 * text to the terminal line, which remembers the width it must overwrite. While disabled, updating
 * and finishing return at once.
 */
#include "platform/progress.h"

#include <algorithm>
#include <cstdio>

#include "platform/files.h"

namespace ruxrs {

std::string humanBytes(uint64_t bytes) {
    const char* units[] = {"B", "kB", "MB", "GB", "TB"};
    double v = static_cast<double>(bytes);
    int u = 0;
    // Stops below 1000 or at TB: 1234567 is divided twice to 1.234567 and prints as "1.2 MB".
    while (v >= 1000.0 && u < 4) {
        v /= 1000.0;
        ++u;
    }
    char text[32];
    if (u == 0)
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    else
        std::snprintf(text, sizeof text, "%.1f %s", v, units[u]);
    return text;
}

Progress::Progress(bool wanted, std::string label, uint64_t total)
    : enabled_(wanted && stderrIsTerminal()), line_(stderr), label_(std::move(label)), total_(total),
      start_(std::chrono::steady_clock::now()), last_(start_) {}

Progress::~Progress() { finish(); }

void Progress::update(uint64_t done) {
    if (!enabled_) return;
    auto now = std::chrono::steady_clock::now();
    // The first update draws at once; later ones within 100 ms of the last drawing are dropped,
    // even the final count.
    if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    draw(done);
}

void Progress::draw(uint64_t done) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    char line[160];
    if (total_ > 0) {
        const double frac = done >= total_ ? 1.0 : static_cast<double>(done) / static_cast<double>(total_);
        constexpr int kWidth = 30;
        char bar[kWidth + 1];
        const int filled = static_cast<int>(frac * kWidth);
        for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
        bar[kWidth] = '\0';
        // done may exceed total_, so it is capped first: the unsigned subtraction would otherwise
        // wrap to a huge ETA.
        const double eta = rate > 0 ? static_cast<double>(total_ - (done < total_ ? done : total_)) / rate : 0.0;
        std::snprintf(line, sizeof line, "%s [%s] %5.1f%%  %s/s  ETA %d:%02d", label_.c_str(),
                      bar, frac * 100.0, humanBytes(static_cast<uint64_t>(rate)).c_str(),
                      static_cast<int>(eta) / 60, static_cast<int>(eta) % 60);
    } else {
        std::snprintf(line, sizeof line, "%s %s  %s/s", label_.c_str(),
                      humanBytes(done).c_str(), humanBytes(static_cast<uint64_t>(rate)).c_str());
    }
    line_.show(line);
    drawn_ = true;
}

void Progress::finish() {
    if (!enabled_ || !drawn_) return;
    line_.clear();
    // Makes a second call do nothing, such as the destructor's after an explicit finish.
    drawn_ = false;
}

void TerminalLine::show(const std::string& text) {
    width_ = std::max(width_, text.size());
    std::fprintf(to_, "\r%-*s", static_cast<int>(width_), text.c_str());
    std::fflush(to_);
}

void TerminalLine::clear() {
    std::fprintf(to_, "\r%*s\r", static_cast<int>(width_), "");
    std::fflush(to_);
    width_ = 0;
}

}  // namespace ruxrs
