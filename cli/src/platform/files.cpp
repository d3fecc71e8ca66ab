// The parts of files.h that are the same on every platform (temporary names are in
// temporary_names.cpp); files_posix.cpp and files_win.cpp hold the system calls.
#include "platform/files.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/errors.h"
#include "platform/files_platform.h"

namespace ruxrs {

namespace files_detail {

// A separator at index i gives a length of i + 1, so appending a bare name to that prefix makes a
// sibling path: "a/b/c" has its last separator at 3 and gives 4, the length of "a/b/".
size_t directoryLength(const std::string& path) {
#ifdef _WIN32
    const size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos && path.size() >= 2 && path[1] == ':') return 2;  // "C:name"
#else
    const size_t sep = path.find_last_of('/');
#endif
    return sep == std::string::npos ? 0 : sep + 1;
}

// Drops the separator that directoryLength counts, except where it carries meaning: "out/x" has
// length 4 and gives "out", while "/x" has length 1 and must stay "/", since an empty string would
// name no directory.
std::string directoryOf(const std::string& path) {
    const size_t len = directoryLength(path);
    if (len == 0) return ".";
    if (len == 1) return path.substr(0, 1);  // the root
#ifdef _WIN32
    // "C:" without a separator is the drive's current directory and "C:\" is its root, so neither
    // may lose its last character: "C:x" gives "C:" and "C:\x" gives "C:\".
    if (path[len - 1] == ':' || (len == 3 && path[1] == ':')) return path.substr(0, len);
#endif
    return path.substr(0, len - 1);
}

uint32_t randomValue() {
    static std::random_device rd;
    return static_cast<uint32_t>(rd());
}

// The environment is read once, at the first call, so later changes to the variable have no
// effect.
bool roomFor(size_t count) {
    static const char* const limitText = std::getenv("RUXRS_TEST_DISK_FULL_AFTER");
    if (limitText == nullptr) return true;
    static const uint64_t limit = std::strtoull(limitText, nullptr, 10);
    static std::atomic<uint64_t> written{0};
    // fetch_add returns the total before this call, hence the second count. With a limit of 100,
    // writes of 60 and 30 pass (60, 90) and one of 20 is refused (110). The refused bytes stay
    // counted, so once the limit is passed every later write fails as well. The counter is atomic
    // because writeAt may run on several threads.
    return written.fetch_add(count) + count <= limit;
}

std::string alreadyExists(const std::string& name) {
    return name + " already exists: refusing to overwrite it (use --force to replace it)";
}

std::string isTheInput(const std::string& name, const Input& input) {
    return name + " is the input file " + input.name() + ": refusing to write over the input";
}

std::string cannotSeek(const std::string& name) {
    return name + " cannot take an output written out of order: name a file";
}

std::string noFreeBackup(const std::string& path) {
    return displayName(path) + ": no free backup name from " + displayName(path + ".1") + " to " +
           displayName(path + ".1000");
}

}  // namespace files_detail

std::filesystem::path fsPath(const std::string& utf8) {
    // The char8_t element type is what makes the path constructor read the bytes as UTF-8.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

std::string displayName(const std::string& path, bool isOutput) {
    if (path == "-") return isOutput ? "standard output" : "standard input";
    return "'" + path + "'";
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the entry itself rather than at a link's target. An entry that
    // cannot be examined gives false, so false means "not seen", not "certainly free".
    const auto st = std::filesystem::symlink_status(fsPath(path), ec);
    return !ec && st.type() != std::filesystem::file_type::not_found &&
           st.type() != std::filesystem::file_type::none;
}

uint64_t fileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(fsPath(path), ec);
    // The error is tested before the size is used, because on failure file_size returns the
    // largest uintmax_t value.
    if (ec) throw ToolError(displayName(path) + ": cannot examine: " + ec.message());
    return static_cast<uint64_t>(size);
}

std::string makeScratchDirectory(const std::string& stem) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) throw ToolError("cannot find the temporary directory: " + ec.message());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        // Eight hexadecimal digits and the terminating zero take 9 of the 16 bytes; the padding
        // keeps every suffix the same length.
        std::snprintf(suffix, sizeof suffix, "%08x",
                      static_cast<unsigned>(files_detail::randomValue()));
        const std::filesystem::path dir = base / fsPath(stem + suffix);
        // create_directory returns false without an error when the directory is there already.
        // Only that case goes round the loop for another suffix, so a directory that some other
        // run made is never returned as new.
        if (std::filesystem::create_directory(dir, ec)) {
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
            return utf8Of(dir);
        }
        if (ec) throw ToolError("cannot make a directory in " + displayName(utf8Of(base)) + ": " +
                                ec.message());
    }
    throw ToolError("cannot make a directory in " + displayName(utf8Of(base)));
}

Input::Input(const std::string& path) : file_(), name_(displayName(path)) {
    using namespace files_detail;
    std::string why;
    if (path == "-") {
        if (!openStandardInput(file_, why)) throw ToolError(name_ + ": cannot open: " + why);
    } else {
        std::error_code ec;
        // Tested before opening because a POSIX open for reading succeeds on a directory, and the
        // failure would appear only at the first read. An error in the test itself is left for the
        // open to report.
        if (std::filesystem::is_directory(fsPath(path), ec)) throw ToolError(name_ + ": is a directory");
        if (!openForReading(path, file_, why)) throw ToolError(name_ + ": cannot open: " + why);
        // Only a file opened here is closed by the destructor; standard input belongs to the
        // process.
        owned_ = true;
    }
    OpenState state;
    if (!examineOpen(file_, state, why)) throw ToolError(name_ + ": cannot examine: " + why);
    // The size from the current offset on (standard input may be a file read halfway), which
    // is read as a stream.
    regular_ = state.regular && state.position == 0;
    // With a length of 100 and an offset of 30, size_ is 70 and regular_ is false. An offset
    // beyond the end, say 120, is clamped to the length and gives 0 instead of wrapping round to a
    // huge unsigned value.
    if (state.regular) size_ = state.length - std::min(state.length, state.position);
}

Output::Output(const std::string& path, const Input* input)
    : Output(path, input, OutputOptions{.force = true, .size = std::nullopt}) {}

// Settles on one of three destinations: standard output, a device written in place, or a temporary
// file. openExisting returns false both for a free name and for a regular file that may be
// replaced; in both cases the name is left as it is until the rename. A known size is applied to
// the temporary file alone, so a device ignores it.
void Output::open(const Input* input, const OutputOptions& options) {
    if (path_ == "-") return openStandardOutput(input, options);
    if (openExisting(input)) return;
    openTemporary();
    std::string why;
    if (options.size && !files_detail::setLength(file_, *options.size, why))
        throw ToolError(name_ + ": cannot make a file of " + std::to_string(*options.size) + " bytes: " +
                        why);  // the destructor removes it
}

void Output::openStandardOutput(const Input* input, const OutputOptions& options) {
    // On POSIX the check is true only for a non-null input, which is what allows *input here.
    if (files_detail::standardOutputIsInput(input)) throw ToolError(files_detail::isTheInput(name_, *input));
    if (options.size) throw ToolError(files_detail::cannotSeek(name_));
    file_ = files_detail::standardOutput();
    // From here on commit() returns at once, and the POSIX destructor leaves the descriptor open.
    stdout_ = true;
}

bool Output::openExisting(const Input* input) {
    using namespace files_detail;
    std::string why;
    switch (examine(path_, input)) {
        case Existing::Directory: throw ToolError(name_ + ": is a directory");
        case Existing::TheInput: throw ToolError(isTheInput(name_, *input));
        case Existing::Device:
            if (!openDevice(path_, file_, why)) throw ToolError(name_ + ": cannot open: " + why);
            special_ = true;
            return true;
        case Existing::File:
            if (!force_) throw ToolError(alreadyExists(name_));
            return false;
        default: return false;
    }
}

void Output::openTemporary() {
    using namespace files_detail;
    // Done before this run has a temporary name of its own, so the sweep cannot meet it.
    removeStaleTemporaries(path_);
    // The name is watched before the file exists, so that a signal arriving just after it
    // is created still removes it; a name taken already is unwatched untouched.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = temporaryPathFor(path_, thisHost(), currentProcess(), randomValue());
        tempSlot_ = watchTemporary(temp_);
        std::string why;
        const Creation made = createNew(temp_, file_, why);
        if (made == Creation::Created) return;
        unwatchTemporary(tempSlot_);
        if (made == Creation::Failed) {
            temp_.clear();
            throw ToolError(name_ + ": cannot create a file in " + displayName(directoryOf(path_)) + ": " + why);
        }
    }
    // discardTemporary takes an empty temp_ to mean that there is nothing to remove.
    temp_.clear();
    throw ToolError(name_ + ": cannot create a temporary file");
}

void Output::discardTemporary() {
    // After a commit the temporary name is gone, and a device never had one, so there is nothing
    // here to delete.
    if (committed_ || special_ || temp_.empty()) return;
    files_detail::removeQuietly(temp_);  // before the name is unwatched: a signal between still removes it
    files_detail::unwatchTemporary(tempSlot_);
}

void Output::renamed() {
    // Set before flushDirectory, which may throw: the file already has its final name by then, and
    // the destructor must not treat it as a leftover.
    committed_ = true;
    files_detail::unwatchTemporary(tempSlot_);
    files_detail::flushDirectory(files_detail::directoryOf(path_), name_);
}

void Output::commit() {
    using namespace files_detail;
    if (stdout_) return;
    if (special_) {
        committed_ = true;
        return;
    }
    // The contents must reach the disk before the rename; in the other order a crash could leave
    // the final name on a file whose data was never written.
    syncAndClose();
    std::string why;
    // Both throws below leave committed_ false, so the destructor still removes the temporary
    // file.
    const Renamed done = force_ ? renameReplacing(temp_, path_, why) : renameWithoutReplacing(temp_, path_, why);
    if (done == Renamed::NameTaken) throw ToolError(alreadyExists(name_));
    if (done == Renamed::Failed) throw ToolError(name_ + ": cannot create: " + why);
    renamed();
}

std::string replaceDiscarding(const std::string& path, Output& repaired) {
    // As with a backup, so that a file still open for reading is replaced on every system
    // (Windows renames an open file, but does not replace it); the backup then removed.
    const std::string backup = replaceKeepingBackup(path, repaired);
    std::error_code ec;
    // A failed removal is no error, since the repair is already in place; the caller gets the name
    // left behind and can report it.
    return std::filesystem::remove(fsPath(backup), ec) && !ec ? std::string() : backup;
}

std::string replaceKeepingBackup(const std::string& path, Output& repaired) {
    using namespace files_detail;
    const std::string name = displayName(path);
    // The paths are compared as text, so repaired must have been opened with the same spelling as
    // path. isStdout() also rules out devices, which have no temporary file to rename.
    if (repaired.path_ != path || repaired.isStdout() || repaired.committed_)
        throw ToolError(name + ": internal error: the repaired copy is not a new file of that name");
    // Must come before syncAndClose, because the permissions are set through the open handle. It
    // also comes before any rename, so a failure here leaves path untouched.
    takePermissions(path, repaired.file_);
    repaired.syncAndClose();
    // If path.1 and path.2 exist, the first two rounds give NameTaken and the damaged file is kept
    // as path.3.
    for (unsigned n = 1; n <= 1000; ++n) {
        const std::string backup = std::string(path).append(".").append(std::to_string(n));
        std::string why;
        const Kept kept = keepAsBackup(path, backup, why);
        if (kept == Kept::NameTaken) continue;
        if (kept == Kept::Failed) throw ToolError(name + ": cannot rename to " + displayName(backup) + ": " + why);
        // Linked: the damaged file is under both names, and the rename replaces the first at
        // once. Moved: for a moment only the backup and the temporary file exist.
        if (renameReplacing(repaired.temp_, path, why) != Renamed::Done) {
            std::string ignored;
            // path still names the damaged file, so dropping the extra name restores the directory
            // as it was.
            if (kept == Kept::Linked) removeQuietly(backup);
            else renameWithoutReplacing(backup, path, ignored);  // back as it was, if it can be
            throw ToolError(name + ": cannot replace: " + why);
        }
        repaired.renamed();
        return backup;
    }
    throw ToolError(noFreeBackup(path));
}

}  // namespace ruxrs
