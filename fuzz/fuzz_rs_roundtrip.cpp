// Encode, damage within the code's capacity, decode: for any code, message and pattern of
// v errors and e erasures at distinct positions with 2v + e <= n - k, both decoders, from a
// separate array and in place, must return ruxStatusOk with the sent codeword; the entry
// points that report positions, exactly the v errors and e erasures, ascending.
//
// Input: the code (m, field polynomial, n, k, root element), the message, the numbers of
// errors and erasures, then positions, error values and erased values.
#include <algorithm>
#include <numeric>

#include "fuzz_codec.h"

using fuzzsupport::Code;
using fuzzsupport::Input;
using fuzzsupport::Word;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    fuzzsupport::CodeChoice choice = fuzzsupport::pickCode(in);
    Code& code = *choice.code;
    const int32_t n = code.n();
    const int32_t k = code.k();
    const int32_t q = choice.field->q();

    Word message(static_cast<size_t>(k));
    for (auto& b : message) b = static_cast<uint8_t>(in.byte() % q);
    const Word sent = code.encode(message);

    const int32_t d = n - k;
    const int32_t e = in.range(0, d);
    const int32_t v = in.range(0, (d - e) / 2);

    // Distinct positions by a partial shuffle: the first e are erased, the next v damaged.
    std::vector<int32_t> pos(static_cast<size_t>(n));
    std::iota(pos.begin(), pos.end(), 0);
    for (int32_t i = 0; i < e + v; ++i) {
        const int32_t j = i + in.range(0, n - 1 - i);
        std::swap(pos[static_cast<size_t>(i)], pos[static_cast<size_t>(j)]);
    }
    Word received = sent;
    std::vector<int32_t> erasures(pos.begin(), pos.begin() + e);
    for (int32_t i = 0; i < e; ++i) received[static_cast<size_t>(pos[static_cast<size_t>(i)])] = static_cast<uint8_t>(in.byte() % q);
    for (int32_t i = e; i < e + v; ++i) {
        auto& b = received[static_cast<size_t>(pos[static_cast<size_t>(i)])];
        b = static_cast<uint8_t>(b ^ (1 + in.byte() % (q - 1)));
    }
    // Without erasures the list may be null with any count, or empty with count 0.
    const bool nullList = e == 0 && in.flag();
    const int32_t count = nullList ? in.i32() : e;

    std::vector<int32_t> injected(pos.begin(), pos.begin() + e + v);
    std::sort(injected.begin(), injected.end());
    for (int way = 0; way < 8; ++way) {
        const bool withPositions = way >= 4;
        const auto r = code.decode((way & 2) != 0, (way & 1) != 0, received, erasures, count, nullList,
                                   withPositions);
        FUZZ_CHECK(r.status == ruxStatusOk);
        FUZZ_CHECK(r.word == sent);
        if (withPositions) FUZZ_CHECK(r.positions == injected);
    }
    return 0;
}
