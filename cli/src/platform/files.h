// Files as the tool uses them: an input (a file or standard input) read in large pieces,
// and an output that is written to a temporary file in the output's directory and renamed
// over the output's name only when the run succeeds.
//
// File names are UTF-8 on every platform (on Windows they are converted to UTF-16 for the
// system; utf8Arguments gives the command line in UTF-8). Offsets are 64-bit everywhere.
// readAt and writeAt may be called from several threads at once on the same object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ruxrs {

// The system's handle of an open file: a descriptor on POSIX, a HANDLE on Windows.
#ifdef _WIN32
using NativeFile = void*;
#else
using NativeFile = int;
#endif

class Input {
public:
    explicit Input(const std::string& path);  // "-" is standard input
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    const std::string& name() const { return name_; }  // as messages show it
    bool isRegularFile() const { return regular_; }
    uint64_t size() const { return size_; }  // regular files only
    NativeFile native() const { return file_; }
#ifndef _WIN32
    int fd() const { return file_; }
#endif

    // Reads up to count bytes, fewer only at the end of the input.
    size_t readFull(uint8_t* dst, size_t count);
    // Reads count bytes at offset (regular files); returns the bytes read. Does not move
    // the position readFull reads from.
    size_t readAt(uint8_t* dst, size_t count, uint64_t offset);

private:
    size_t transfer(uint8_t* dst, size_t count, const uint64_t* offset);
    NativeFile file_;
    bool owned_ = false;
    bool regular_ = false;
    uint64_t size_ = 0;
#ifdef _WIN32
    uint64_t position_ = 0;  // where readFull reads next in a regular file
#endif
    std::string name_;
};

struct OutputOptions {
    // Replace a regular file of the output's name. Without it such a file is refused
    // (ToolError, status 2, naming the file and suggesting --force), when the output is
    // opened and again, without a window, when commit() gives the output its name.
    bool force = false;
    // The final size, when known: the temporary file is made that long at once, and its
    // bytes may then be written in any order with writeAt, from several threads at once.
    // Refused for standard output; a device (/dev/null, NUL) is written in place.
    std::optional<uint64_t> size;
};

class Output {
public:
    // "-" is standard output. Refuses an output that is the input file itself. This form
    // replaces an existing file (force).
    Output(const std::string& path, const Input* input);
    Output(const std::string& path, const Input* input, const OutputOptions& options);
    ~Output();  // removes the temporary file unless commit() ran
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    // Whether bytes already written can be rewritten (not so for pipes and devices).
    bool isStdout() const { return stdout_ || special_; }
    void write(const uint8_t* src, size_t count);
    // Overwrites bytes already written (temporary files only), or, with a known size,
    // writes bytes anywhere below it.
    void writeAt(const uint8_t* src, size_t count, uint64_t offset);
    // Flushes the file to the disk, gives it its name and flushes the directory, so that
    // after a crash the name holds either the old file or the whole new one.
    void commit();

private:
    friend std::string replaceKeepingBackup(const std::string& path, Output& repaired);
// The same without the backup: repaired is put under path and the damaged file removed.
// Returns "", or the backup's path when it could not be removed.
std::string replaceDiscarding(const std::string& path, Output& repaired);
    void open(const Input* input, const OutputOptions& options);
    void openStandardOutput(const Input* input, const OutputOptions& options);
    bool openExisting(const Input* input);  // true when the output is a device written in place
    void openTemporary();     // creates the temporary file beside path_, watched
    void discardTemporary();  // removes it unless it was committed
    void transfer(const uint8_t* src, size_t count, const uint64_t* offset);
    void syncAndClose();  // the temporary file, before it is renamed
    void renamed();       // the temporary file now has its final name
    NativeFile file_;
    bool stdout_ = false;
    bool special_ = false;  // an existing device or pipe, written directly
    bool committed_ = false;
    bool force_ = true;
    int tempSlot_ = -1;  // the temporary file's entry in the interrupt handler's list
#ifdef _WIN32
    uint64_t position_ = 0;  // where write() writes next in the temporary file
#endif
    std::string path_, temp_, name_;
};

// In-place repair: renames the existing file `path` to the first free backup name of
// path + ".1", ".2", ... and commits `repaired` (an Output opened for `path` with force,
// and with no Input, since replacing it is the point) under `path`, flushing file and
// directory as commit() does. Returns the backup's path.
// The damaged file may still be open as an Input. On POSIX the old file is first linked
// under the backup name, so that `path` names a whole file at every moment; where hard
// links are unavailable, and on Windows, the two renames leave a moment in which only the
// backup and the temporary file exist.
std::string replaceKeepingBackup(const std::string& path, Output& repaired);
// The same without the backup: repaired is put under path and the damaged file removed.
// Returns "", or the backup's path when it could not be removed.
std::string replaceDiscarding(const std::string& path, Output& repaired);

// Whether a directory entry of that name exists (of any kind, a dangling link too).
bool fileExists(const std::string& path);
// The size of an existing file, following links; ToolError when it cannot be examined.
uint64_t fileSize(const std::string& path);
// A new empty directory under the system's temporary directory (TMPDIR on POSIX), named
// stem followed by random characters; returns its path.
std::string makeScratchDirectory(const std::string& stem);

// Whether standard error, or standard output, is a terminal (a console on Windows).
bool stderrIsTerminal();
bool stdoutIsTerminal();

// Puts the standard streams in binary mode on Windows (nothing to do on POSIX), so that
// data passes untranslated and text ends its lines with \n on every platform.
void prepareStandardStreams();

// A path of the tool's (UTF-8) as the file system library takes it, and back: on Windows a
// std::string alone would be read in the ANSI code page.
std::filesystem::path fsPath(const std::string& utf8);
std::string utf8Of(const std::filesystem::path& p);

// The program's arguments in UTF-8: argv itself on POSIX, the UTF-16 command line
// converted on Windows (whose argv is in the ANSI code page).
std::vector<std::string> utf8Arguments(int argc, char** argv);

}  // namespace ruxrs
