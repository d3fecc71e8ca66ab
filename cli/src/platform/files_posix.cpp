// files.h on POSIX systems: descriptors, pread/pwrite for reads and writes at offsets from
// any thread, fsync of file and directory around the rename that publishes an output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/files_platform.h"

namespace ruxrs {

using namespace files_detail;

namespace {

// The temporary files of the open outputs, removed by the signal handler when the user
// interrupts the run.
TemporarySlots<char, 4096> gTemps;

// Works only with the slot array and with unlink, signal and raise, which POSIX allows in a signal
// handler; allocating or locking here could deadlock the interrupted code. Restoring the default
// action and raising the signal again makes the process end by that signal, so its parent sees the
// true cause.
extern "C" void removeTempAndDie(int sig) {
    gTemps.removeEach([](const char* path) { unlink(path); });
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Runs from watchTemporary, so a process that never makes a temporary file keeps its default
// signal actions.
void watchSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(sig, removeTempAndDie);
}

// Reads errno when called, so it belongs straight after the failing call, before another one can
// change the value.
std::string errnoText() { return std::strerror(errno); }

// Inode numbers repeat across file systems, so the device must match too. The pair recognises one
// file under different spellings, links included.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Renames from to to unless to exists: 0, or an errno value (EEXIST when it exists).
int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    // The kernel checks the name and renames in a single step, so no other process can take the
    // name in between.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL comes from a file system without this flag and ENOSYS from a kernel without the call;
    // these two go on to the fallback, and any other error is final.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // Without the flag: a hard link fails if the name exists; without hard links, the
    // name is checked just before the rename.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat st {};
    // lstat rather than stat, so that a dangling link counts as a taken name; the rename below
    // would replace it.
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

namespace files_detail {

std::string hostName() {
    char name[256] = {};
    // The last byte is kept out of the call and stays zero, so even a truncated name is
    // terminated.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

uint64_t currentProcess() { return static_cast<uint64_t>(getpid()); }

bool processGone(uint64_t pid) {
    // Neither value can be a process id, and both would mislead kill: 0 addresses the caller's own
    // process group, and a number too large for pid_t could turn negative in the cast, which
    // addresses a group as well.
    if (pid == 0 || pid > static_cast<uint64_t>(std::numeric_limits<pid_t>::max())) return true;
    // Signal 0 delivers nothing and only checks that the process exists. Failure with EPERM means
    // it exists under another user, so ESRCH alone counts as gone.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int watchTemporary(const std::string& path) {
    watchSignals();
    return gTemps.watch(path);
}

void unwatchTemporary(int& slot) { gTemps.unwatch(slot); }

Creation createNew(const std::string& path, NativeFile& file, std::string& why) {
    // O_EXCL with O_CREAT makes the test for the name and the creation one step, and refuses a
    // symbolic link in that place. The process's umask narrows 0666.
    file = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file >= 0) return Creation::Created;
    if (errno == EEXIST) return Creation::NameTaken;
    why = errnoText();
    return Creation::Failed;
}

void removeQuietly(const std::string& path) { ::unlink(path.c_str()); }

bool openStandardInput(NativeFile& file, std::string&) {
    // Nothing is opened, so this cannot fail; a closed descriptor shows up in examineOpen, where
    // fstat fails.
    file = STDIN_FILENO;
    return true;
}

bool openForReading(const std::string& path, NativeFile& file, std::string& why) {
    file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) why = errnoText();
    return file >= 0;
}

bool examineOpen(NativeFile file, OpenState& state, std::string& why) {
    struct stat st {};
    if (fstat(file, &st) != 0) {
        why = errnoText();
        return false;
    }
    state.regular = S_ISREG(st.st_mode);
    // Moving by 0 from the current position only asks for the offset. Pipes and terminals cannot
    // seek, and their failure is taken as position 0.
    const off_t here = lseek(file, 0, SEEK_CUR);
    state.length = static_cast<uint64_t>(st.st_size);
    state.position = here < 0 ? 0 : static_cast<uint64_t>(here);
    return true;
}

Existing examine(const std::string& path, const Input* input) {
    struct stat out {}, in {};
    // stat follows links, so a dangling link looks like Nothing here; without force, the rename in
    // commit() then finds the name taken.
    if (::stat(path.c_str(), &out) != 0) return Existing::Nothing;
    if (S_ISDIR(out.st_mode)) return Existing::Directory;
    // Tested before the regular-file case, which force lets through, so force does not allow
    // writing over the input.
    if (input != nullptr && fstat(input->native(), &in) == 0 && sameFile(in, out)) return Existing::TheInput;
    return S_ISREG(out.st_mode) ? Existing::File : Existing::Device;
}

bool standardOutputIsInput(const Input* input) {
    struct stat in {}, out {};
    // The regular-file condition lets one terminal serve as both standard input and standard
    // output.
    return input != nullptr && fstat(input->native(), &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           S_ISREG(out.st_mode) && sameFile(in, out);
}

NativeFile standardOutput() { return STDOUT_FILENO; }

bool openDevice(const std::string& path, NativeFile& file, std::string& why) {
    // Without O_CREAT, a device that has vanished since examine() gives an error and no plain file
    // is made in its place. Opening a named pipe waits here until a reader opens it.
    file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (file < 0) why = errnoText();
    return file >= 0;
}

bool setLength(NativeFile file, uint64_t size, std::string& why) {
    // The added bytes read as zeros, and the file system may not reserve space for them, so a full
    // disk can still show up in a later write.
    if (ftruncate(file, static_cast<off_t>(size)) == 0) return true;
    why = errnoText();
    return false;
}

Renamed renameReplacing(const std::string& from, const std::string& to, std::string& why) {
    // rename replaces the target atomically: other processes find either the old file or the new
    // one under the name.
    if (::rename(from.c_str(), to.c_str()) == 0) return Renamed::Done;
    why = errnoText();
    return Renamed::Failed;
}

Renamed renameWithoutReplacing(const std::string& from, const std::string& to, std::string& why) {
    const int err = renameNoReplace(from, to);
    if (err == 0) return Renamed::Done;
    if (err == EEXIST) return Renamed::NameTaken;
    why = std::strerror(err);
    return Renamed::Failed;
}

Kept keepAsBackup(const std::string& path, const std::string& backup, std::string& why) {
    if (::link(path.c_str(), backup.c_str()) == 0) return Kept::Linked;
    // A taken name is reported before the fallback, so that the caller tries the next number; any
    // other failure of link leads to the rename.
    if (errno == EEXIST) return Kept::NameTaken;
    // No hard links here: the damaged file is renamed away.
    switch (renameWithoutReplacing(path, backup, why)) {
        case Renamed::Done: return Kept::Moved;
        case Renamed::NameTaken: return Kept::NameTaken;
        default: return Kept::Failed;
    }
}

// After a rename the directory entry itself must reach the disk. Filesystems that cannot
// flush a directory (EINVAL) have nothing more to do.
void flushDirectory(const std::string& dir, const std::string& name) {
    const int d = ::open(dir.c_str(), O_RDONLY | O_CLOEXEC);
    if (d < 0) return;
    // errno is judged before close can change it, which is also why the message names EIO
    // directly.
    const bool failed = fsync(d) != 0 && errno == EIO;
    ::close(d);
    if (failed) throw ToolError(name + ": write error in " + displayName(dir) + ": " +
                                std::strerror(EIO));
}

// The repaired file takes the damaged one's permissions.
void takePermissions(const std::string& path, NativeFile file) {
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0) throw ToolError(displayName(path) + ": cannot examine: " + errnoText());
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644
    // becomes 0644.
    if (fchmod(file, old.st_mode & 07777) != 0)
        throw ToolError(displayName(path) + ": cannot set the repaired copy's permissions: " + errnoText());
}

}  // namespace files_detail

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }
bool stdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void prepareStandardStreams() {}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

Input::~Input() {
    if (owned_) ::close(file_);
}

size_t Input::readFull(uint8_t* dst, size_t count) { return transfer(dst, count, nullptr); }

size_t Input::readAt(uint8_t* dst, size_t count, uint64_t offset) {
    return transfer(dst, count, &offset);
}

// Reads until count bytes or the end, at the file position or at *offset.
size_t Input::transfer(uint8_t* dst, size_t count, const uint64_t* offset) {
    size_t done = 0;
    // A pipe may deliver less than was asked, so one short read does not mean the end; only a read
    // of 0 bytes does. Asked for 10 bytes with 7 left, the loop gets 7, then 0, and returns 7.
    while (done < count) {
        ssize_t got = offset ? ::pread(file_, dst + done, count - done, static_cast<off_t>(*offset + done))
                             : ::read(file_, dst + done, count - done);
        if (got < 0) {
            // A signal arrived before any byte was transferred; done is unchanged, so the same
            // read is repeated.
            if (errno == EINTR) continue;
            throw ToolError(name_ + ": read error: " + errnoText());
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

Output::Output(const std::string& path, const Input* input, const OutputOptions& options)
    : file_(-1), force_(options.force), path_(path), name_(displayName(path, true)) {
    open(input, options);
}

Output::~Output() {
    if (stdout_) return;
    // syncAndClose sets file_ to -1, so a committed file is not closed twice. A device stays open
    // until here, because commit() does not close it.
    if (file_ >= 0) ::close(file_);
    discardTemporary();
}

void Output::write(const uint8_t* src, size_t count) { transfer(src, count, nullptr); }

void Output::writeAt(const uint8_t* src, size_t count, uint64_t offset) {
    transfer(src, count, &offset);
}

void Output::transfer(const uint8_t* src, size_t count, const uint64_t* offset) {
    // The whole count is checked before the first byte goes out, so a refused call writes nothing.
    // Standard output and devices are not counted.
    if (!stdout_ && !special_ && !roomFor(count))
        throw ToolError(name_ + ": write error: " + std::strerror(ENOSPC));
    size_t done = 0;
    while (done < count) {
        // pwrite leaves the file position alone, so write() carries on where its own last call
        // ended. A short write continues with the remaining bytes.
        ssize_t put = offset ? ::pwrite(file_, src + done, count - done, static_cast<off_t>(*offset + done))
                             : ::write(file_, src + done, count - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw ToolError(name_ + ": write error: " + errnoText());
        }
        done += static_cast<size_t>(put);
    }
}

void Output::syncAndClose() {
    if (fsync(file_) != 0) throw ToolError(name_ + ": write error: " + errnoText());
    const int fd = file_;
    // Cleared before the close, so that if close fails and this throws, the destructor does not
    // close the same number again; by then it could belong to another file.
    file_ = -1;
    if (::close(fd) != 0) throw ToolError(name_ + ": write error: " + errnoText());
}

}  // namespace ruxrs
