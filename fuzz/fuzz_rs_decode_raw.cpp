// Raw decoding of arbitrary words and erasure lists. Each call must return the status its
// entry checks predict (a rejected list, then a byte outside the field), and after them
// only ruxStatusOk or ruxStatusDecodeFailure; a failure leaves the word byte-identical;
// decoding in place gives the status and word of decoding from a separate array; nothing
// outside the word, the list and the work buffer is written. When either decoder returns
// a codeword within the capacity of the received word (2v + e <= n - k, erasures distinct),
// that codeword is the only one there, and the other decoder must find it too. The entry
// points that report positions give each decoder's status and word, and on ruxStatusOk
// exactly the bytes that changed and the distinct erasures.
//
// Input: the code, the list mode (null, valid, arbitrary), the count, the positions, then
// the word's bytes (elements, or any byte now and then).
#include <set>

#include "fuzz_codec.h"

using fuzzsupport::Code;
using fuzzsupport::Input;
using fuzzsupport::Word;

namespace {

// The entry checks' verdict on the list: Ok when it is accepted.
bool listAccepted(const std::vector<int32_t>& list, int32_t count, bool nullList, int32_t n, int32_t d) {
    if (count == 0 || nullList) return true;
    if (count < 0 || count > d) return false;
    for (int32_t i = 0; i < count; ++i)
        if (list[static_cast<size_t>(i)] < 0 || list[static_cast<size_t>(i)] >= n) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    fuzzsupport::CodeChoice choice = fuzzsupport::pickCode(in);
    Code& code = *choice.code;
    const int32_t n = code.n();
    const int32_t d = n - code.k();
    const int32_t q = choice.field->q();

    const uint8_t listMode = in.byte();
    const bool nullList = (listMode & 3) == 0;
    const bool wild = (listMode & 3) == 3;
    int32_t count = wild ? in.boundary(0, d) : in.range(0, d);
    if (nullList && (listMode & 4)) count = in.i32();
    // The list holds count entries when count is a sane length, else a few.
    const size_t stored = (count > 0 && count <= 300) ? static_cast<size_t>(count) : 4;
    std::vector<int32_t> list(stored);
    for (auto& p : list) p = wild ? in.boundary(0, n - 1) : in.range(0, n - 1);

    const uint8_t wordMode = in.byte();
    Word word(static_cast<size_t>(n));
    for (auto& b : word) b = ((wordMode & 7) == 7) ? in.byte() : static_cast<uint8_t>(in.byte() % q);

    const bool accepted = listAccepted(list, count, nullList, n, d);
    bool inField = true;
    for (uint8_t b : word) inField = inField && b < q;

    Code::Result results[4];
    for (int way = 0; way < 4; ++way) {
        results[way] = code.decode(way >= 2, (way & 1) != 0, word, list, count, nullList);
        const auto& r = results[way];
        if (!accepted) {
            FUZZ_CHECK(r.status == ruxStatusBadArgument);
        } else if (!inField) {
            FUZZ_CHECK(r.status == ruxStatusOutOfRange);
        } else {
            FUZZ_CHECK(r.status == ruxStatusOk || r.status == ruxStatusDecodeFailure);
        }
        if (r.status != ruxStatusOk) FUZZ_CHECK(r.word == word);
    }
    // In place equals separate, for each decoder.
    for (int dec = 0; dec < 2; ++dec) {
        FUZZ_CHECK(results[2 * dec].status == results[2 * dec + 1].status);
        FUZZ_CHECK(results[2 * dec].word == results[2 * dec + 1].word);
    }
    // The positions, from each decoder, separate or in place as the input says.
    const int32_t e = (nullList || count == 0) ? 0 : count;
    const bool inPlace = (wordMode & 8) != 0;
    for (int dec = 0; dec < 2; ++dec) {
        const auto r = code.decode(dec == 1, inPlace, word, list, count, nullList, true);
        FUZZ_CHECK(r.status == results[2 * dec].status);
        FUZZ_CHECK(r.word == results[2 * dec].word);
        if (r.status == ruxStatusOk) FUZZ_CHECK(r.positions == Code::changedOrErased(word, r.word, list, e));
    }
    if (!accepted || !inField) return 0;

    // Success always hands back a codeword.
    for (int dec = 0; dec < 2; ++dec)
        FUZZ_CHECK(results[2 * dec].status != ruxStatusOk || code.isCodeword(results[2 * dec].word));

    // A codeword within capacity of the received word is unique: both decoders find it.
    const std::set<int32_t> erased(list.begin(), list.begin() + e);
    if (static_cast<int32_t>(erased.size()) != e) return 0;  // a repeated position
    for (int dec = 0; dec < 2; ++dec) {
        const auto& r = results[2 * dec];
        if (r.status != ruxStatusOk || !code.isCodeword(r.word)) continue;
        int32_t errors = 0;
        for (int32_t i = 0; i < n; ++i)
            if (r.word[static_cast<size_t>(i)] != word[static_cast<size_t>(i)] && erased.count(i) == 0) ++errors;
        if (2 * errors + e > d) continue;
        const auto& other = results[2 * (1 - dec)];
        FUZZ_CHECK(other.status == ruxStatusOk);
        FUZZ_CHECK(other.word == r.word);
    }
    return 0;
}
