// The ruxrs reader on damaged input: the protected records one by one, and whole
// containers read from memory as `ruxrs verify` reads them.
//  - Records: the header, a region record (one copy or two, any n) and a set record (a
//    payload size of the input's choosing, bounded) decoded from the input's bytes, each
//    copy in a buffer of exactly the size the decoder reads. A record accepted is checked:
//    its fields re-encode to a record that decodes to the same fields with nothing repaired,
//    and the names of a set record are safe.
//  - Names: unsafeNameProblem on a name from the input; a name it accepts has none of the
//    parts the format forbids, tested here directly on the string.
//  - Containers: restoreContainer on the rest of the input with no output, one thread. The
//    only way out besides a report is ToolError (the tool's "exit 2"); any other exception
//    escapes and ends the run, as do the sanitizers' reports.
// The libFuzzer binary caps single allocations at 256 MiB unless told otherwise, so that an
// allocation sized by a number read from the input is a finding; the reader's own buffers
// (a region of at most 255 slices of 64 KiB and the search windows around it) stay below.
//
// Input: the first byte picks the case (low three bits) and the decoder (bit 3); the rest
// is the case's parameters and bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "format.h"
#include "fuzz_input.h"
#include "records.h"
#include "restore.h"

using fuzzsupport::Input;

namespace {

// The rest of the input from offset at, cut or zero-padded to exactly size bytes, in an
// allocation of that size so that any read past it is reported.
std::vector<uint8_t> takeBytes(const uint8_t* data, size_t size, size_t& at, size_t want) {
    std::vector<uint8_t> out(want, 0);
    const size_t n = at < size ? std::min(want, size - at) : 0;
    if (n > 0) std::memcpy(out.data(), data + at, n);
    at += n;
    return out;
}

void fuzzHeader(const uint8_t* data, size_t size, size_t at) {
    const std::vector<uint8_t> bytes = takeBytes(data, size, at, ruxrs::kHeaderBytes);
    const ruxrs::Decoded<ruxrs::HeaderRecord> d = ruxrs::decodeHeader(bytes.data());
    FUZZ_CHECK(d.corrected >= 0 && d.corrected <= 64);
    if (d.outcome != ruxrs::RecordOutcome::Ok) {
        FUZZ_CHECK((d.outcome == ruxrs::RecordOutcome::Unrepairable) == d.problem.empty());
        return;
    }
    const ruxrs::HeaderRecord& r = d.record;
    FUZZ_CHECK(r.n >= 2 && r.n <= 255 && r.k >= 1 && r.k < r.n);
    FUZZ_CHECK(r.fullSlice >= 1 && r.fullSlice <= ruxrs::kMaxSlice);
    const auto again = ruxrs::decodeHeader(ruxrs::encodeHeader(r).data());
    FUZZ_CHECK(again.outcome == ruxrs::RecordOutcome::Ok && again.corrected == 0 && again.record == r);
}

void fuzzRegionRecord(const uint8_t* data, size_t size, size_t at) {
    Input in(data + at, size - at);
    // The format's n = 2 ... 255 mostly, now and then one the decoder must refuse.
    static constexpr int kOutside[] = {INT32_MIN, -1, 0, 1, 256, 257, 4096, INT32_MAX};
    const uint8_t nb = in.byte();
    const int n = nb >= 248 ? kOutside[nb - 248] : 2 + nb % 254;
    const bool two = in.flag();
    at += size - at - in.remaining();
    const size_t bytes = (n >= 2 && n <= ruxrs::kRecordN)
                             ? static_cast<size_t>(ruxrs::protectedBytes(ruxrs::regionRecordPayload(n)))
                             : 1;
    const std::vector<uint8_t> first = takeBytes(data, size, at, bytes);
    const std::vector<uint8_t> second = takeBytes(data, size, at, bytes);
    const auto d = ruxrs::decodeRegionRecord(first.data(), two ? second.data() : nullptr, n);
    if (d.outcome != ruxrs::RecordOutcome::Ok) {
        FUZZ_CHECK((d.outcome == ruxrs::RecordOutcome::Unrepairable) == d.problem.empty());
        return;
    }
    const ruxrs::RegionRecord& r = d.record;
    FUZZ_CHECK(r.n == n && r.slices.size() == static_cast<size_t>(n));
    FUZZ_CHECK(r.slice >= 1 && r.slice <= ruxrs::kMaxSlice && r.dataBytes >= 1);
    const std::vector<uint8_t> enc = ruxrs::encodeRegionRecord(r);
    FUZZ_CHECK(enc.size() == bytes);
    const auto again = ruxrs::decodeRegionRecord(enc.data(), nullptr, n);
    FUZZ_CHECK(again.outcome == ruxrs::RecordOutcome::Ok && again.corrected == 0 && again.record == r);
}

void fuzzSetRecord(const uint8_t* data, size_t size, size_t at) {
    Input in(data + at, size - at);
    // Mostly a payload the record's bytes can hold (up to 8 KiB), now and then one outside
    // the format's range, which must be refused without reading.
    const uint8_t mode = in.byte();
    uint32_t payload = 0;
    switch (mode % 8) {
        case 0: payload = ruxrs::kMinSetPayload - 1u - (in.byte() % 4u); break;
        case 1: payload = ruxrs::kMaxSetPayload + 1u + in.byte(); break;
        case 2: payload = UINT32_MAX - in.byte(); break;
        default: payload = ruxrs::kMinSetPayload + static_cast<uint32_t>(in.range(0, 8192)); break;
    }
    const bool two = in.flag();
    at += size - at - in.remaining();
    const bool valid = payload >= ruxrs::kMinSetPayload && payload <= ruxrs::kMaxSetPayload;
    const size_t bytes = valid ? static_cast<size_t>(ruxrs::protectedBytes(payload)) : 1;
    const std::vector<uint8_t> first = takeBytes(data, size, at, bytes);
    const std::vector<uint8_t> second = takeBytes(data, size, at, bytes);
    const auto d = ruxrs::decodeSetRecord(first.data(), two ? second.data() : nullptr, payload);
    if (!valid) FUZZ_CHECK(d.outcome == ruxrs::RecordOutcome::Invalid);
    if (d.outcome != ruxrs::RecordOutcome::Ok) {
        FUZZ_CHECK((d.outcome == ruxrs::RecordOutcome::Unrepairable) == d.problem.empty());
        return;
    }
    const ruxrs::SetRecord& r = d.record;
    FUZZ_CHECK(!r.files.empty() && ruxrs::setRecordPayload(r) == payload);
    for (const ruxrs::SetFile& f : r.files) FUZZ_CHECK(ruxrs::unsafeNameProblem(f.name).empty());
    const std::vector<uint8_t> enc = ruxrs::encodeSetRecord(r);
    FUZZ_CHECK(enc.size() == bytes);
    const auto again = ruxrs::decodeSetRecord(enc.data(), nullptr, payload);
    FUZZ_CHECK(again.outcome == ruxrs::RecordOutcome::Ok && again.corrected == 0 && again.record == r);
}

// Whether name is one the format allows, straight from its rules: relative, no drive
// letter, no zero byte or backslash, no empty, "." or ".." component.
bool safeByTheRules(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    std::string_view rest(name);
    while (true) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        rest.remove_prefix(slash + 1);
    }
}

void fuzzName(const uint8_t* data, size_t size, size_t at) {
    const std::string name(reinterpret_cast<const char*>(data + at), std::min<size_t>(size - at, 4200));
    const std::string problem = ruxrs::unsafeNameProblem(name);
    FUZZ_CHECK(problem.empty() == safeByTheRules(name));
}

void fuzzContainer(const uint8_t* data, size_t size, size_t at, bool euclid) {
    // A copy of exactly the container's bytes, so that a read past them is reported.
    const std::vector<uint8_t> bytes(data + at, data + size);
    ruxrs::MemorySource source(bytes.data(), bytes.size());
    ruxrs::RestoreOptions options;
    options.decoder = euclid ? ruxrs::DecoderKind::ExtendedEuclid : ruxrs::DecoderKind::BerlekampMassey;
    options.threads = 1;
    options.progress = false;
    try {
        const ruxrs::RestoreReport report = ruxrs::restoreContainer(source, "input", nullptr, options);
        FUZZ_CHECK(!report.recoveryFile && report.k >= 1 && report.k < report.n);
        uint64_t bad = 0;
        for (const ruxrs::BadRange& b : report.bad) {
            FUZZ_CHECK(b.first <= b.last);
            bad += b.last - b.first + 1;
        }
        FUZZ_CHECK(bad == report.badBytes);
    } catch (const ruxrs::ToolError& e) {
        FUZZ_CHECK(e.exitStatus() == ruxrs::kExitUsage);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    switch (pick & 7) {
        case 0: fuzzHeader(data, size, 1); break;
        case 1: fuzzRegionRecord(data, size, 1); break;
        case 2: fuzzSetRecord(data, size, 1); break;
        case 3: fuzzName(data, size, 1); break;
        default: fuzzContainer(data, size, 1, (pick & 8) != 0); break;
    }
    return 0;
}

// Under libFuzzer: a single allocation above 256 MiB is a finding unless the command line
// sets another limit. libFuzzer reads its flags after this hook, from the arguments it
// leaves behind.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char limit[] = "-malloc_limit_mb=256";
    for (int i = 0; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-malloc_limit_mb=", 17) == 0) return 0;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, limit);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}
