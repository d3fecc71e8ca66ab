#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>

#include "errors.h"

namespace ruxrs {

namespace {

// The temporary file of the running output, removed by the signal handler when the user
// interrupts the run. One output exists at a time.
char gTempPath[4096];
volatile std::sig_atomic_t gTempActive = 0;

extern "C" void removeTempAndDie(int sig) {
    if (gTempActive) unlink(gTempPath);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void watchSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(sig, removeTempAndDie);
}

std::string errnoText() { return std::strerror(errno); }

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string displayName(const std::string& path, bool isOutput) {
    if (path == "-") return isOutput ? "standard output" : "standard input";
    return "'" + path + "'";
}

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

Input::Input(const std::string& path) : name_(displayName(path)) {
    if (path == "-") {
        fd_ = STDIN_FILENO;
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw ToolError(name_ + ": cannot open: " + errnoText());
        owned_ = true;
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw ToolError(name_ + ": cannot examine: " + errnoText());
    if (S_ISDIR(st.st_mode)) throw ToolError(name_ + ": is a directory");
    regular_ = S_ISREG(st.st_mode);
    if (regular_) {
        // The size from the current offset on (standard input may be a file read halfway).
        off_t here = lseek(fd_, 0, SEEK_CUR);
        size_ = static_cast<uint64_t>(st.st_size) - static_cast<uint64_t>(here < 0 ? 0 : here);
        if (here != 0) regular_ = false;
    }
}

Input::~Input() {
    if (owned_) ::close(fd_);
}

size_t Input::readFull(uint8_t* dst, size_t count) { return transfer(dst, count, nullptr); }

size_t Input::readAt(uint8_t* dst, size_t count, uint64_t offset) {
    return transfer(dst, count, &offset);
}

// Reads until count bytes or the end, at the file position or at *offset.
size_t Input::transfer(uint8_t* dst, size_t count, const uint64_t* offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = offset ? ::pread(fd_, dst + done, count - done, static_cast<off_t>(*offset + done))
                             : ::read(fd_, dst + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw ToolError(name_ + ": read error: " + errnoText());
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

InputWindow::InputWindow(Input& in, size_t capacity) : in_(in), buf_(capacity) {}

size_t InputWindow::fill(size_t want) {
    if (available() >= want || eof_) return available();
    if (want > buf_.size()) buf_.resize(want);
    if (buf_.size() - begin_ < want) {  // slide the pending bytes to the front
        std::memmove(buf_.data(), buf_.data() + begin_, available());
        end_ -= begin_;
        begin_ = 0;
    }
    // Read as much as fits, so that small requests still read in large pieces.
    while (available() < want && !eof_) {
        size_t got = in_.readFull(buf_.data() + end_, buf_.size() - end_);
        if (got == 0) eof_ = true;
        end_ += got;
        if (end_ < buf_.size()) eof_ = true;  // readFull stops short only at the end
    }
    return available();
}

Output::Output(const std::string& path, const Input* input)
    : path_(path), name_(displayName(path, true)) {
    struct stat in {};
    const bool haveIn = input != nullptr && fstat(input->fd(), &in) == 0;
    if (path == "-") {
        struct stat out {};
        if (haveIn && fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) && sameFile(in, out))
            throw ToolError(name_ + " is the input file " + input->name() +
                            ": refusing to write over the input");
        fd_ = STDOUT_FILENO;
        stdout_ = true;
        return;
    }
    struct stat out {};
    if (::stat(path.c_str(), &out) == 0) {
        if (S_ISDIR(out.st_mode)) throw ToolError(name_ + ": is a directory");
        if (haveIn && sameFile(in, out))
            throw ToolError(name_ + " is the input file " + input->name() +
                            ": refusing to write over the input");
        if (!S_ISREG(out.st_mode)) {  // a device or a pipe (/dev/null): written in place
            fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) throw ToolError(name_ + ": cannot open: " + errnoText());
            special_ = true;
            return;
        }
    }
    const std::string dir = directoryOf(path);
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
        temp_ = dir + "/." + baseOf(path) + ".ruxrs-" + suffix;
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            throw ToolError(name_ + ": cannot create a file in " + displayName(dir) + ": " +
                            errnoText());
    }
    if (fd_ < 0) throw ToolError(name_ + ": cannot create a temporary file");
    if (temp_.size() < sizeof gTempPath) {
        watchSignals();
        std::memcpy(gTempPath, temp_.c_str(), temp_.size() + 1);
        gTempActive = 1;
    }
}

Output::~Output() {
    if (stdout_) return;
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !special_) {
        gTempActive = 0;
        unlink(temp_.c_str());
    }
}

void Output::write(const uint8_t* src, size_t count) { transfer(src, count, nullptr); }

void Output::writeAt(const uint8_t* src, size_t count, uint64_t offset) {
    transfer(src, count, &offset);
}

void Output::transfer(const uint8_t* src, size_t count, const uint64_t* offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t put = offset ? ::pwrite(fd_, src + done, count - done, static_cast<off_t>(*offset + done))
                             : ::write(fd_, src + done, count - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw ToolError(name_ + ": write error: " + errnoText());
        }
        done += static_cast<size_t>(put);
    }
}

void Output::commit() {
    if (stdout_) return;
    if (special_) {
        committed_ = true;
        return;
    }
    if (fsync(fd_) != 0) throw ToolError(name_ + ": write error: " + errnoText());
    if (::close(fd_) != 0) {
        fd_ = -1;
        throw ToolError(name_ + ": write error: " + errnoText());
    }
    fd_ = -1;
    if (::rename(temp_.c_str(), path_.c_str()) != 0)
        throw ToolError(name_ + ": cannot create: " + errnoText());
    committed_ = true;
    gTempActive = 0;
}

}  // namespace ruxrs
