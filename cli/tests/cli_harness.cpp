/*
 * Runs the ruxrs tool as a child process in a scratch directory and returns its exit status and
 * output. On POSIX systems the shell handles words, pipes and redirections; on Windows the same
 * text is parsed here and the child is started directly. Output goes through files in the
 * directory, which are read back after the tool ends and then removed. The Sandbox owns the
 * directory from constructor to destructor, so paths into it are good for that time only.
 */
#include "cli_harness.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace clitest {

namespace {

// Going through u8string makes the path convert from UTF-8; a plain std::string would be read in
// the system's own narrow encoding on Windows.
std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A file that cannot be opened gives an empty string, unlike readFile, which throws.
// Sandbox::ruxrs counts on this when no capture file was made.
std::string slurp(const std::string& path) {
    std::ifstream f(fsPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string utf8Of(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

#ifdef _WIN32

std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    // The first call measures, the second converts. The length is passed explicitly, so n counts
    // no terminating zero and w has exactly the converted characters. An empty string has to be
    // handled before, as the call fails on length 0.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// The words of a command line as a POSIX shell splits them (quotes, no expansions), with
// the redirections taken out.
struct ParsedCommand {
    std::vector<std::string> words;
    std::string in, out, err;
    bool append = false;
};

std::vector<std::string> shellWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // Tells an empty quoted word from no word: a '' b gives three words, the middle one empty.
    // Quoted and bare parts that touch form one word, so a'b c'd becomes ab cd.
    bool inWord = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'' || c == '"') {
            const size_t close = text.find(c, i + 1);
            if (close == std::string::npos) throw std::invalid_argument("unbalanced quote: " + text);
            word += text.substr(i + 1, close - i - 1);
            i = close;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

ParsedCommand parseCommand(const std::string& args) {
    ParsedCommand p;
    const std::vector<std::string> words = shellWords(args);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        std::string* target = nullptr;
        size_t op = 0;
        // The longer operators are tested before the plain >, which is also a prefix of >>. A file
        // name may be attached or follow as its own word: 2>log and 2> log both set err to log.
        // The last redirection of a stream wins.
        if (w.rfind("2>", 0) == 0) {
            target = &p.err;
            op = 2;
        } else if (w.rfind(">>", 0) == 0) {
            target = &p.out;
            p.append = true;
            op = 2;
        } else if (w.rfind(">", 0) == 0) {
            target = &p.out;
            p.append = false;
            op = 1;
        } else if (w.rfind("<", 0) == 0) {
            target = &p.in;
            op = 1;
        }
        if (target == nullptr) {
            p.words.push_back(w);
            continue;
        }
        if (w.size() > op) {
            *target = w.substr(op);
        } else {
            if (i + 1 >= words.size()) throw std::invalid_argument("redirection without a file: " + args);
            *target = words[++i];
        }
    }
    return p;
}

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring quoteArgument(const std::wstring& arg) {
    // Backslashes are literal unless a quote follows, so a word without blanks or quotes can go as
    // it is. An empty argument needs its quotes, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring q = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes in front of a quote are doubled, and one more escapes the quote itself: one
        // backslash and a quote become three backslashes and a quote.
        if (c == L'"') q.append(backslashes * 2 + 1, L'\\');
        else q.append(backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    // Trailing backslashes are doubled too, or the last would escape the closing quote added next.
    q.append(backslashes * 2, L'\\');
    q += L'"';
    return q;
}

// The bytes that "cat FILE | " or "head -c N FILE | " would give the tool.
std::string pipedInput(const std::string& before, const std::string& dir) {
    // Understands just these two commands, with the pipe sign as a separate last word. For head -c
    // 100 FILE | the words left are head, -c, 100 and FILE, and a file shorter than 100 bytes is
    // given whole.
    std::vector<std::string> w = shellWords(before);
    if (w.empty()) return {};
    if (w.back() != "|") throw std::invalid_argument("unsupported on Windows: " + before);
    w.pop_back();
    if (w.size() == 2 && w[0] == "cat") return slurp(dir + "/" + w[1]);
    if (w.size() == 4 && w[0] == "head" && w[1] == "-c") {
        std::string bytes = slurp(dir + "/" + w[3]);
        const size_t n = static_cast<size_t>(std::stoull(w[2]));
        if (bytes.size() > n) bytes.resize(n);
        return bytes;
    }
    throw std::invalid_argument("unsupported on Windows: " + before);
}

// The TRUE in the security attributes makes the handle inheritable, which the child needs for its
// standard streams. The caller closes it.
HANDLE openInherited(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE h = CreateFileW(widen(path).c_str(), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    return h;
}

// Redirection files are opened by this process, whose working directory is not the sandbox, so
// relative names are joined to dir here. A leading slash or backslash, or a colon as second
// character, marks a name as absolute.
std::string relativeTo(const std::string& dir, const std::string& name) {
    const bool absolute = (!name.empty() && (name[0] == '/' || name[0] == '\\')) ||
                          (name.size() > 1 && name[1] == ':');
    return absolute ? name : dir + "/" + name;
}

#endif

}  // namespace

Sandbox::Sandbox() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) throw std::runtime_error("no temporary directory: " + ec.message());
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "ruxrs-test-%08x", static_cast<unsigned>(rd()));
        const std::filesystem::path dir = base / name;
        // create_directory returns false without an error when the directory already exists; the
        // loop then tries another random name, so a directory left by another run is not shared.
        if (std::filesystem::create_directory(dir, ec)) dir_ = utf8Of(dir);
        else if (ec) throw std::runtime_error("cannot make " + utf8Of(dir) + ": " + ec.message());
    }
    if (dir_.empty()) throw std::runtime_error("cannot make a scratch directory");
    std::filesystem::permissions(fsPath(dir_), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
}

// Uses the error_code form because a destructor must not throw; a failure is printed instead.
Sandbox::~Sandbox() {
    std::error_code ec;
    std::filesystem::remove_all(fsPath(dir_), ec);
    if (ec) std::fprintf(stderr, "could not remove %s: %s\n", dir_.c_str(), ec.message().c_str());
}

// Gives bare names, not paths, of the top level in no fixed order; a directory that cannot be
// opened gives an empty list.
std::vector<std::string> Sandbox::entries() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fsPath(dir_), ec))
        names.push_back(utf8Of(e.path().filename()));
    return names;
}

#ifndef _WIN32

RunResult Sandbox::ruxrs(const std::string& args, const std::string& before) const {
    const std::string out = dir_ + "/.stdout", err = dir_ + "/.stderr";
    // The tool is the last command of a pipeline, so the shell's status is the tool's.
    const bool redirected = contains(args, " >");  // the caller redirects standard output
    std::string cmd = "cd '" + dir_ + "' && " + before + RUXRS_SHELL_COMMAND " " + args;
    if (!redirected) cmd += " >'" + out + "'";
    cmd += " 2>'" + err + "'";
    RunResult r;
    int raw = std::system(cmd.c_str());
    // A tool ended by a signal is reported as shells do it, 128 plus the signal number: signal 6
    // gives 134.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = slurp(out);
    r.err = slurp(err);
    // Removed so that the capture files do not show up in entries().
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

#else

RunResult Sandbox::ruxrs(const std::string& args, const std::string& before) const {
    const ParsedCommand p = parseCommand(args);
    const std::string input = pipedInput(before, dir_);
    const bool piped = !before.empty();
    const std::string outPath = p.out.empty() ? dir_ + "/.stdout" : relativeTo(dir_, p.out);
    const std::string errPath = p.err.empty() ? dir_ + "/.stderr" : relativeTo(dir_, p.err);

    std::wstring program = widen(RUXRS_BINARY);
    for (wchar_t& c : program)
        if (c == L'/') c = L'\\';
    std::wstring line = quoteArgument(program);
    for (const std::string& w : p.words) line += L" " + quoteArgument(widen(w));

    // Only the three standard handles are inheritable; the pipe's writing end is not, so
    // the tool sees the end of its input when the feeder closes it.
    HANDLE in = INVALID_HANDLE_VALUE, feed = INVALID_HANDLE_VALUE;
    if (piped) {
        if (!CreatePipe(&in, &feed, nullptr, 1 << 16)) throw std::runtime_error("CreatePipe failed");
        SetHandleInformation(in, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    } else if (!p.in.empty()) {
        in = openInherited(relativeTo(dir_, p.in), GENERIC_READ, OPEN_EXISTING);
    } else {
        in = openInherited("NUL", GENERIC_READ, OPEN_EXISTING);
    }
    // Appending keeps an existing file and adds at its end, while CREATE_ALWAYS empties it first,
    // as >> and > do in a shell.
    HANDLE out = p.append ? openInherited(outPath, FILE_APPEND_DATA, OPEN_ALWAYS)
                          : openInherited(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = openInherited(errPath, GENERIC_WRITE, CREATE_ALWAYS);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    const std::wstring cwd = widen(dir_);
    // CreateProcessW may write to the command line it is given, hence the mutable line.data().
    const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, cwd.c_str(), &si, &pi);
    // Read before the CloseHandle calls, which could change the last error.
    const DWORD startError = GetLastError();
    // The child has its own copies by now. With this reading end closed, the feeder's writes fail
    // once the tool exits, instead of blocking forever on a full pipe.
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        if (feed != INVALID_HANDLE_VALUE) CloseHandle(feed);
        throw std::runtime_error("cannot run " RUXRS_BINARY ": error " + std::to_string(startError));
    }
    // The feeder stops early when the tool stops reading (a refused input).
    std::thread feeder;
    if (piped) {
        feeder = std::thread([feed, &input] {
            size_t done = 0;
            while (done < input.size()) {
                DWORD put = 0;
                const DWORD want = static_cast<DWORD>(std::min<size_t>(input.size() - done, 1 << 16));
                if (!WriteFile(feed, input.data() + done, want, &put, nullptr) || put == 0) break;
                done += put;
            }
            CloseHandle(feed);
        });
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // The thread uses input by reference, so it must end before this function returns.
    if (feeder.joinable()) feeder.join();

    RunResult r;
    r.status = static_cast<int>(code);
    // A file the caller redirected to is left in place for the test to inspect, and the matching
    // field of the result stays empty.
    if (p.out.empty()) {
        r.out = slurp(outPath);
        std::remove(outPath.c_str());
    }
    if (p.err.empty()) {
        r.err = slurp(errPath);
        std::remove(errPath.c_str());
    }
    return r;
}

#endif

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream f(fsPath(path), std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(fsPath(path), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

// The standard fixes the sequence of mt19937, so a size and seed give the same bytes on every
// platform. Each byte is the low 8 bits of one draw.
std::vector<uint8_t> randomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(size);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

uint64_t currentProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<uint64_t>(getpid());
#endif
}

std::string currentHostName() {
    // Zero-filled, and gethostname is given one byte less, so the name is terminated even when it
    // is cut short. Failure gives an empty string.
    char name[256] = {};
#ifdef _WIN32
    DWORD size = sizeof name;
    if (!GetComputerNameExA(ComputerNameDnsHostname, name, &size)) return {};
#else
    if (gethostname(name, sizeof name - 1) != 0) return {};
#endif
    return name;
}

bool contains(const std::string& text, const std::string& needle) {
    return text.find(needle) != std::string::npos;
}

}  // namespace clitest
