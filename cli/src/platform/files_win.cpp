// files.h on Windows: UTF-8 names converted to UTF-16, HANDLEs opened with every sharing
// mode (so that a file being read can be renamed to its backup), reads and writes at an
// OVERLAPPED offset (safe from several threads, and never moving a sequential position),
// FlushFileBuffers and MoveFileExW with write-through to publish an output.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/files_platform.h"

namespace ruxrs {

using namespace files_detail;

namespace {

std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    const int len = static_cast<int>(s.size());
    UINT page = CP_UTF8;
    DWORD flags = MB_ERR_INVALID_CHARS;
    int n = MultiByteToWideChar(page, flags, s.data(), len, nullptr, 0);
    if (n <= 0) {  // not UTF-8: read as the ANSI code page
        page = CP_ACP;
        flags = 0;
        n = MultiByteToWideChar(page, flags, s.data(), len, nullptr, 0);
    }
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(page, flags, s.data(), len, w.data(), n);
    return w;
}

std::string narrow(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(static_cast<size_t>(n - 1));
    return s;
}

// The system's words for an error, with the common ones as POSIX systems put them.
std::string errorText(DWORD err) {
    switch (err) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return "No such file or directory";
        case ERROR_ACCESS_DENIED: return "Permission denied";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return "The file is in use by another program";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "No space left on device";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return "File exists";
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA: return "Broken pipe";
        default: break;
    }
    char* text = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, err, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string s = n > 0 && text != nullptr ? std::string(text, n) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return s.empty() ? "Windows error " + std::to_string(err) : s;
}

std::string lastErrorText() { return errorText(GetLastError()); }

// The temporary files of the open outputs, removed when the user interrupts the run.
// They are open with delete sharing, so the removal takes effect as the process ends.
TemporarySlots<wchar_t, MAX_PATH * 4> gTemps;

void removeTemps() {
    gTemps.removeEach([](const wchar_t* path) { DeleteFileW(path); });
}

extern "C" void removeTempAndDie(int sig) {
    removeTemps();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The console's own events (its window closed, the user logging off, Ctrl+C, Ctrl+Break),
// on a thread of their own: the temporary files go, then the default handling ends the
// process.
BOOL WINAPI removeTempOnConsoleEvent(DWORD) {
    removeTemps();
    return FALSE;
}

void watchSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : {SIGINT, SIGTERM, SIGBREAK}) std::signal(sig, removeTempAndDie);
    SetConsoleCtrlHandler(removeTempOnConsoleEvent, TRUE);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Identity {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const Identity&) const = default;
};

bool identityOf(HANDLE h, Identity& id) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return false;
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

OVERLAPPED at(uint64_t offset) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ov;
}

bool exists(DWORD err) { return err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS; }

// One system call moves at most this much.
constexpr size_t kMaxChunk = size_t{1} << 30;

// MoveFileExW with MOVEFILE_WRITE_THROUGH returns once the rename is on the disk.
files_detail::Renamed moved(const std::string& from, const std::string& to, DWORD flags, std::string& why) {
    using files_detail::Renamed;
    if (MoveFileExW(widen(from).c_str(), widen(to).c_str(), flags | MOVEFILE_WRITE_THROUGH)) return Renamed::Done;
    const DWORD err = GetLastError();
    why = errorText(err);
    return (flags & MOVEFILE_REPLACE_EXISTING) == 0 && exists(err) ? Renamed::NameTaken : Renamed::Failed;
}

}  // namespace

namespace files_detail {

std::string hostName() {
    wchar_t name[256] = {};
    DWORD size = static_cast<DWORD>(std::size(name));
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return {};
    return narrow(name);
}

uint64_t currentProcess() { return GetCurrentProcessId(); }

bool processGone(uint64_t pid) {
    if (pid > 0xFFFFFFFFu) return true;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(h, &code) && code != STILL_ACTIVE;
    CloseHandle(h);
    return ended;
}

int watchTemporary(const std::string& path) {
    watchSignals();
    return gTemps.watch(widen(path));
}

void unwatchTemporary(int& slot) { gTemps.unwatch(slot); }

// Shared for reading only and deletion, so that an interruption can remove it while open.
Creation createNew(const std::string& path, NativeFile& file, std::string& why) {
    file = CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return Creation::Created;
    const DWORD error = GetLastError();
    if (exists(error)) return Creation::NameTaken;
    why = errorText(error);
    return Creation::Failed;
}

void removeQuietly(const std::string& path) { DeleteFileW(widen(path).c_str()); }

bool openStandardInput(NativeFile& file, std::string& why) {
    _setmode(_fileno(stdin), _O_BINARY);
    file = GetStdHandle(STD_INPUT_HANDLE);
    if (file != INVALID_HANDLE_VALUE && file != nullptr) return true;
    why = "there is none";
    return false;
}

// Open with every sharing mode, so that the file can be renamed to its backup while read.
bool openForReading(const std::string& path, NativeFile& file, std::string& why) {
    file = CreateFileW(widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE) why = lastErrorText();
    return file != INVALID_HANDLE_VALUE;
}

bool examineOpen(NativeFile file, OpenState& state, std::string& why) {
    state.regular = GetFileType(file) == FILE_TYPE_DISK;
    if (!state.regular) return true;
    LARGE_INTEGER total{}, here{}, zero{};
    if (!GetFileSizeEx(file, &total) || !SetFilePointerEx(file, zero, &here, FILE_CURRENT)) {
        why = lastErrorText();
        return false;
    }
    state.length = static_cast<uint64_t>(total.QuadPart);
    state.position = static_cast<uint64_t>(here.QuadPart);
    return true;
}

Existing examine(const std::string& path, const Input* input) {
    const std::wstring wide = widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return Existing::Directory;
    HANDLE existing = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE) return Existing::Nothing;
    Identity in, out;
    const DWORD type = GetFileType(existing);
    const bool same = input != nullptr && type == FILE_TYPE_DISK && identityOf(input->native(), in) &&
                      identityOf(existing, out) && out == in;
    CloseHandle(existing);
    if (same) return Existing::TheInput;
    return type == FILE_TYPE_DISK ? Existing::File : Existing::Device;  // a device: NUL, COM1
}

bool standardOutputIsInput(const Input* input) {
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    Identity in, out;
    return input != nullptr && GetFileType(h) == FILE_TYPE_DISK && identityOf(input->native(), in) &&
           identityOf(h, out) && out == in;
}

NativeFile standardOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    return GetStdHandle(STD_OUTPUT_HANDLE);
}

bool openDevice(const std::string& path, NativeFile& file, std::string& why) {
    file = CreateFileW(widen(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE) why = lastErrorText();
    return file != INVALID_HANDLE_VALUE;
}

bool setLength(NativeFile file, uint64_t size, std::string& why) {
    LARGE_INTEGER end{}, start{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file) &&
        SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return true;
    why = lastErrorText();
    return false;
}

Renamed renameReplacing(const std::string& from, const std::string& to, std::string& why) {
    return moved(from, to, MOVEFILE_REPLACE_EXISTING, why);
}

Renamed renameWithoutReplacing(const std::string& from, const std::string& to, std::string& why) {
    return moved(from, to, 0, why);
}

// No hard links: the damaged file is renamed to the backup name, which the file being read
// allows (it is open with delete sharing).
Kept keepAsBackup(const std::string& path, const std::string& backup, std::string& why) {
    switch (renameWithoutReplacing(path, backup, why)) {
        case Renamed::Done: return Kept::Moved;
        case Renamed::NameTaken: return Kept::NameTaken;
        default: return Kept::Failed;
    }
}

// The renames write through: nothing is left to flush.
void flushDirectory(const std::string&, const std::string&) {}

// The repaired file keeps the attributes it was made with.
void takePermissions(const std::string&, NativeFile) {}

}  // namespace files_detail

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
bool stdoutIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

void prepareStandardStreams() {
    for (FILE* f : {stdin, stdout, stderr}) _setmode(_fileno(f), _O_BINARY);
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide == nullptr || n != argc) {  // the C runtime's reading, in the ANSI code page
        if (wide != nullptr) LocalFree(wide);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> args;
    args.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) args.push_back(narrow(wide[i]));
    LocalFree(wide);
    return args;
}

Input::~Input() {
    if (owned_) CloseHandle(file_);
}

size_t Input::readFull(uint8_t* dst, size_t count) {
    if (!regular_) return transfer(dst, count, nullptr);
    const size_t got = transfer(dst, count, &position_);
    position_ += got;
    return got;
}

size_t Input::readAt(uint8_t* dst, size_t count, uint64_t offset) {
    return transfer(dst, count, &offset);
}

// Reads until count bytes or the end, at the handle's position or at *offset.
size_t Input::transfer(uint8_t* dst, size_t count, const uint64_t* offset) {
    size_t done = 0;
    while (done < count) {
        const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxChunk));
        DWORD got = 0;
        OVERLAPPED ov = at(offset ? *offset + done : 0);
        if (!ReadFile(file_, dst + done, want, &got, offset ? &ov : nullptr)) {
            const DWORD err = GetLastError();
            if (err == ERROR_HANDLE_EOF || err == ERROR_BROKEN_PIPE) break;  // the end
            throw ToolError(name_ + ": read error: " + errorText(err));
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

Output::Output(const std::string& path, const Input* input, const OutputOptions& options)
    : file_(INVALID_HANDLE_VALUE), force_(options.force), path_(path),
      name_(displayName(path, true)) {
    open(input, options);
}

Output::~Output() {
    if (stdout_) return;
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    discardTemporary();
}

void Output::write(const uint8_t* src, size_t count) {
    if (stdout_ || special_) return transfer(src, count, nullptr);
    transfer(src, count, &position_);
    position_ += count;
}

void Output::writeAt(const uint8_t* src, size_t count, uint64_t offset) {
    transfer(src, count, &offset);
}

void Output::transfer(const uint8_t* src, size_t count, const uint64_t* offset) {
    if (!stdout_ && !special_ && !roomFor(count))
        throw ToolError(name_ + ": write error: " + errorText(ERROR_DISK_FULL));
    size_t done = 0;
    while (done < count) {
        const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxChunk));
        DWORD put = 0;
        OVERLAPPED ov = at(offset ? *offset + done : 0);
        if (!WriteFile(file_, src + done, want, &put, offset ? &ov : nullptr))
            throw ToolError(name_ + ": write error: " + lastErrorText());
        if (put == 0) throw ToolError(name_ + ": write error: nothing was written");
        done += put;
    }
}

void Output::syncAndClose() {
    if (!FlushFileBuffers(file_)) throw ToolError(name_ + ": write error: " + lastErrorText());
    HANDLE h = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h)) throw ToolError(name_ + ": write error: " + lastErrorText());
}

}  // namespace ruxrs
