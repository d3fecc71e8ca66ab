// What the platform files of files.h share (files.cpp), and the few system calls each
// provides for it (files_posix.cpp, files_win.cpp).
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace ruxrs::files_detail {

// ---- Shared: names, and the messages both platforms give ----

// The directory part of a path ("." for a bare name), as messages and directory flushes
// use it. Windows separators and drive letters count on Windows.
std::string directoryOf(const std::string& path);
// The length of path's directory part with its last separator (0 for a bare name).
size_t directoryLength(const std::string& path);
// A host name as temporary names carry it: letters, digits, '.', '_' and '-' kept, any
// other byte made '_', at most kHostTagLength of them ("unnamed" for none).
inline constexpr size_t kHostTagLength = 32;
std::string hostTag(const std::string& hostName);
// This host's tag, the same for every name this process makes.
const std::string& thisHost();
// A temporary file's name beside path: ".NAME.ruxrs-HOST-PID-XXXXXXXX" in path's directory,
// HOST the tag of the host writing it, PID its process (in decimal), XXXXXXXX random
// hexadecimal digits.
std::string temporaryPathFor(const std::string& path, const std::string& host, uint64_t pid,
                             uint32_t random);
// Removes the temporary files that runs of this tool for the same path left behind when
// they were killed: only names of exactly that pattern for that path, and only those of
// this host whose process no longer exists, or, named by earlier versions (without the
// host, or without host and process), untouched for an hour. Another host's are left:
// their process cannot be looked up from here. A name that cannot be removed stays.
void removeStaleTemporaries(const std::string& path);
// A fresh random value for temporary names.
uint32_t randomValue();
// The refusal of an existing output without --force.
std::string alreadyExists(const std::string& name);
// The refusal of an output that is the input file itself.
std::string isTheInput(const std::string& name, const Input& input);
// The refusal of a known size for standard output.
std::string cannotSeek(const std::string& name);
// The end of the search for a backup name from path.1 to path.1000.
std::string noFreeBackup(const std::string& path);

// A stand-in for a full disk, for the tests: with RUXRS_TEST_DISK_FULL_AFTER=N in the
// environment, writing to output files fails as on a full disk once N bytes have been
// written to them in all. Whether these count bytes may be written.
bool roomFor(size_t count);

// The interrupt handlers' list of the open outputs' temporary files, in the system's own
// characters (Char), each name shorter than Length: a slot's name is written before the
// slot is published, so that a handler running at any moment sees only whole names. The
// outputs are opened and closed on one thread; a handler may run at any point of it.
inline constexpr int kTempSlots = 64;

template <class Char, size_t Length>
class TemporarySlots {
public:
    // Claims a slot for name: its index, or -1 when none is free or the name is too long
    // (an interruption then leaves that file behind, for the next run to remove).
    int watch(const std::basic_string<Char>& name) {
        if (name.size() >= Length) return -1;
        for (int i = 0; i < kTempSlots; ++i) {
            if (active_[i]) continue;
            std::char_traits<Char>::copy(paths_[i], name.c_str(), name.size() + 1);
            std::atomic_thread_fence(std::memory_order_seq_cst);  // the name before the flag
            active_[i] = 1;
            return i;
        }
        return -1;
    }
    void unwatch(int& slot) {
        if (slot >= 0) active_[slot] = 0;
        slot = -1;
    }
    // Calls remove(name) for every name watched; fit for a signal handler.
    template <class Remove>
    void removeEach(Remove remove) const {
        for (int i = 0; i < kTempSlots; ++i)
            if (active_[i]) remove(paths_[i]);
    }

private:
    Char paths_[kTempSlots][Length];
    volatile std::sig_atomic_t active_[kTempSlots] = {};
};

// ---- Provided by each platform ----

// The system's name for this host ("" when it gives none), this process's id, and whether
// a process of that id on this host is gone (false when in doubt).
std::string hostName();
uint64_t currentProcess();
bool processGone(uint64_t pid);

// Puts a temporary file's name on the interrupt handlers' list (installing them at the
// first call): its slot, or -1. unwatchTemporary takes it off again and sets slot to -1.
int watchTemporary(const std::string& path);
void unwatchTemporary(int& slot);

// Creates a new file at path for reading and writing, failing if the name exists.
enum class Creation { Created, NameTaken, Failed };
Creation createNew(const std::string& path, NativeFile& file, std::string& why);

// Removes a file, quietly (what is left is the next run's to remove).
void removeQuietly(const std::string& path);

// Opens standard input, or the file path, for reading; false with why on failure.
bool openStandardInput(NativeFile& file, std::string& why);
bool openForReading(const std::string& path, NativeFile& file, std::string& why);
// Of an open input: whether it is a regular file, and then its length and the offset it
// is read from; false with why when it cannot be examined.
struct OpenState {
    bool regular = false;
    uint64_t length = 0, position = 0;
};
bool examineOpen(NativeFile file, OpenState& state, std::string& why);

// What an output's name holds before the output is written: nothing, a regular file, a
// device or pipe (written in place), a directory, or the input file itself.
enum class Existing { Nothing, File, Device, Directory, TheInput };
Existing examine(const std::string& path, const Input* input);
// Whether standard output is the input file itself.
bool standardOutputIsInput(const Input* input);
// Standard output, made ready for bytes written untranslated.
NativeFile standardOutput();
// Opens an existing device or pipe for writing; false with why on failure.
bool openDevice(const std::string& path, NativeFile& file, std::string& why);
// Makes a new file size bytes long; false with why on failure.
bool setLength(NativeFile file, uint64_t size, std::string& why);

// Renames from to to, replacing what is there or failing with NameTaken if to exists; the
// rename reaches the disk when flushDirectory has run for to's directory.
enum class Renamed { Done, NameTaken, Failed };
Renamed renameReplacing(const std::string& from, const std::string& to, std::string& why);
Renamed renameWithoutReplacing(const std::string& from, const std::string& to, std::string& why);
// Puts the file path under the free name backup too: a hard link where the file system
// has them (path still names the file: Linked), or else a rename (Moved).
enum class Kept { Linked, Moved, NameTaken, Failed };
Kept keepAsBackup(const std::string& path, const std::string& backup, std::string& why);
// Flushes a directory's entries to the disk after a rename (nothing to do where the rename
// itself writes through); ToolError naming name on a write error.
void flushDirectory(const std::string& dir, const std::string& name);
// Gives file the permissions of the existing file path, where the system has them.
void takePermissions(const std::string& path, NativeFile file);

}  // namespace ruxrs::files_detail
