// ruxrs demo: protects sample data, damages the container in ways a real medium or link
// would, and repairs it, running the same commands a user types.
#include <dirent.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "commands.h"
#include "errors.h"
#include "jobs.h"

namespace ruxrs {

namespace {

// A file that cannot be opened gives an empty vector, not an error, so a missing output shows up
// in run() as a failed comparison.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A failed open puts the stream in its fail state, so the check after the write catches that
    // too.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw ToolError("cannot write " + displayName(path));
}

// Sample data that looks like something worth keeping: log lines with some binary records.
std::vector<uint8_t> sampleData(size_t size) {
    // The fixed seed makes a repeated run work on the same sample.
    std::mt19937 rng(20260101);
    std::vector<uint8_t> data;
    data.reserve(size);
    char line[128];
    for (unsigned i = 0; data.size() < size; ++i) {
        // Records 7, 15, 23 and so on are 96 random bytes instead of a text line.
        if (i % 8 == 7) {
            for (int b = 0; b < 96; ++b) data.push_back(static_cast<uint8_t>(rng()));
            continue;
        }
        int len = std::snprintf(line, sizeof line,
                                "%06u sensor=%02u temperature=%5.1f C humidity=%4.1f %%\n", i,
                                i % 17, 15.0 + static_cast<double>(rng() % 200) / 10.0,
                                30.0 + static_cast<double>(rng() % 500) / 10.0);
        data.insert(data.end(), line, line + len);
    }
    // The loop stops only once the size is reached or passed, so the last record may overshoot and
    // is cut here.
    data.resize(size);
    return data;
}

// Owns a temporary directory for the length of the walk-through: the constructor makes and enters
// it, the destructor empties and removes it. Files are named relative to it, and each one created
// there must be entered in files_, or the final rmdir fails on a directory that is not empty.
class Demo {
public:
    Demo(bool quiet) : quiet_(quiet) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ruxrs-demo-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy of the
        // pattern.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr)
            throw ToolError("cannot make a temporary directory under " + pattern);
        dir_ = buf.data();
        // Work inside the directory, so that the commands shown are the ones to type.
        char here[4096];
        if (getcwd(here, sizeof here) != nullptr) home_ = here;
        if (chdir(dir_.c_str()) != 0) throw ToolError("cannot enter " + displayName(dir_));
    }
    // The order matters: the names in files_ are relative, so they are unlinked before leaving the
    // directory. Returning home first also lets rmdir resolve dir_ when TMPDIR is a relative path.
    // Failures of unlink and rmdir are ignored, so a listed file that was not written does no
    // harm.
    ~Demo() {
        for (const std::string& f : files_) unlink(f.c_str());
        if (!home_.empty() && chdir(home_.c_str()) != 0) home_.clear();
        rmdir(dir_.c_str());
    }

    // Plays the steps in order and returns kExitOk only if the repairable damage was undone
    // exactly and the excessive damage was both reported by the exit status and confined to the
    // listed ranges.
    int run() {
        const size_t size = 3 * 1000 * 1000;
        say("ruxrs demo: a walk-through in %s\n\n", dir_.c_str());

        say("1. Sample data: %zu bytes of log lines and binary records, original.dat.\n", size);
        const std::vector<uint8_t> original = sampleData(size);
        create("original.dat", original);

        say("\n2. Protect it with the defaults, RS(255,223) interleaved 1024 deep:\n");
        command({"encode", "original.dat", "protected.rux"});
        const std::vector<uint8_t> good = readAll("protected.rux");
        // The damage offsets below come from this layout, so it must describe what the encode
        // command above wrote with its default parameters.
        const Layout layout(CodeParams{}, size);

        std::mt19937 rng(7);
        std::vector<uint8_t> damaged = good;
        // Starts 5000 bytes into the second block. Consecutive bytes of a block belong to
        // successive codewords, so 12000 bytes over 1024 codewords cost each at most 12 symbols.
        // RS(255,223) corrects 16, which leaves room for the random hits.
        const size_t burstAt = kHeaderSize + static_cast<size_t>(layout.blockBytes(0)) + 5000;
        const size_t burst = 12000;
        say("\n3. Damage the container, damaged.rux:\n"
            "   - 40 bytes of the header overwritten,\n"
            "   - a burst of %zu consecutive bytes zeroed at byte %zu (reach: 16384),\n"
            "   - 3000 bytes changed at random places all over the file.\n",
            burst, burstAt);
        for (size_t i = 10; i < 50; ++i) damaged[i] ^= 0xFF;
        std::memset(damaged.data() + burstAt, 0, burst);
        // The XOR value runs from 1 to 255, not 0, so a hit really changes its byte.
        for (int i = 0; i < 3000; ++i) damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        create("damaged.rux", damaged);

        say("\n4. Check it:\n");
        const int verified = command({"verify", "damaged.rux"});

        say("\n5. Repair it:\n");
        const int decoded = command({"decode", "damaged.rux", "restored.dat"});
        // command() registers only what encode writes, so decode's output is added by hand.
        files_.push_back("restored.dat");
        const bool same = readAll("restored.dat") == original;
        say("   restored.dat %s original.dat\n", same ? "is identical to" : "DIFFERS from");

        // Starts 1000 bytes into the third block and ends inside it. 40000 bytes over 1024
        // codewords hit 39 or 40 symbols of each, far more than the 16 that can be corrected,
        // while the other blocks stay intact.
        const size_t wipeAt = kHeaderSize + 2 * static_cast<size_t>(layout.blockBytes(0)) + 1000;
        const size_t wipe = 40000;
        say("\n6. Damage beyond the code's reach: %zu consecutive bytes at byte %zu of a fresh\n"
            "   copy, lost.rux. Decoding repairs what it can and lists what it cannot:\n",
            wipe, wipeAt);
        std::vector<uint8_t> lost = good;
        for (size_t i = 0; i < wipe; ++i) lost[wipeAt + i] = static_cast<uint8_t>(rng());
        create("lost.rux", lost);
        const int partial = command({"decode", "lost.rux", "partial.dat"});
        files_.push_back("partial.dat");
        const bool within = differencesListed(readAll("partial.dat"), original);
        say("   exit status %d; every byte of partial.dat that differs from the original %s.\n"
            "   Each codeword is spread over its whole block, so a codeword that cannot be\n"
            "   repaired leaves its bytes wrong all over that block's share of the output.\n",
            partial, within ? "lies in the ranges listed" : "was NOT listed");

        // Verify must succeed although the container is damaged, because the damage is repairable;
        // the decode of lost.rux must instead end with kExitDamaged.
        const bool ok = verified == kExitOk && decoded == kExitOk && same &&
                        partial == kExitDamaged && within;
        if (!quiet_)
            say("\nThe same on your own files:\n"
                "  ruxrs encode FILE FILE.rux      protect (see 'ruxrs encode --help')\n"
                "  ruxrs verify FILE.rux           check\n"
                "  ruxrs decode FILE.rux FILE      repair and restore\n\n");
        // Goes through printf rather than say(), so the verdict appears in quiet mode too.
        std::printf("demo %s\n", ok ? "finished: all damage within reach was repaired exactly"
                                    : "FAILED: see above");
        return ok ? kExitOk : kExitDamaged;
    }

private:
    // The format string is argument 2 because the implicit this pointer counts as argument 1. The
    // flush makes the text appear before the next command starts its work.
    __attribute__((format(printf, 2, 3))) void say(const char* format, ...) {
        if (quiet_) return;
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
        std::fflush(stdout);
    }

    void create(const std::string& name, const std::vector<uint8_t>& bytes) {
        writeAll(name, bytes);
        files_.push_back(name);
    }

    // Runs a sub-command the way the command line would, in the demo's directory.
    int command(const std::vector<std::string>& words) {
        std::vector<std::string> argv = {"ruxrs"};
        std::string shown = "$ ruxrs";
        for (const std::string& w : words) {
            shown += " " + w;
            argv.push_back(w);
        }
        say("   %s\n", shown.c_str());
        // Pointers are taken only after argv is complete, since growing the vector could move its
        // strings and leave them dangling.
        std::vector<char*> raw;
        for (std::string& s : argv) raw.push_back(s.data());
        Arguments a = parseArguments(static_cast<int>(raw.size()), raw.data());
        a.quiet = quiet_;
        a.progress = false;  // no progress bar inside the walk-through
        // Registered before the job runs, so the destructor still tries to remove the container if
        // encoding throws.
        if (words[0] == "encode") files_.push_back(words[2]);
        const bool encode = a.command == Command::Encode;
        if (!quiet_) {
            const int status = encode ? runEncode(a) : runDecodeOrVerify(a);
            std::fflush(stdout);
            return status;
        }
        // Quiet: the same jobs without their reports.
        if (encode) {
            encodeFile(a.files[0], a.files[1], {a.params, a.threads, false});
            return kExitOk;
        }
        // A null output path makes decodeFile check the container without writing data, which is
        // what verify needs.
        const std::string* out = a.command == Command::Decode ? &a.files[1] : nullptr;
        return decodeFile(a.files[0], out, {a.decoder, a.threads, false}).complete()
                   ? kExitOk
                   : kExitDamaged;
    }

    // Whether every byte that differs lies in one of the ranges decode listed: it read the
    // same container, so recompute them here the same way.
    bool differencesListed(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
        DecodeOptions o;
        o.progress = false;
        const DecodeSummary s = decodeFile("lost.rux", nullptr, o);
        if (got.size() != want.size()) return false;
        for (size_t i = 0; i < got.size(); ++i) {
            if (got[i] == want[i]) continue;
            bool listed = false;
            for (const DamageRange& r : s.report.ranges())
                if (i >= r.first && i <= r.last) listed = true;
            if (!listed) return false;
        }
        return true;
    }

    bool quiet_;
    // home_ stays empty if the starting directory could not be determined; the destructor then
    // skips the way back.
    std::string dir_, home_;
    std::vector<std::string> files_;
};

}  // namespace

int runDemo(const Arguments& a) {
    Demo demo(a.quiet);
    return demo.run();
}

}  // namespace ruxrs
