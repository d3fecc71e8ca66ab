// Field initialisation from arbitrary field polynomials, with allocation failures driven
// from the input. Every call must return the status its checks predict, leave the block
// untouched unless it succeeds, release every block it obtained, and on success hold the
// tables of the field as the bit-serial reference computes them.
//
// Input: m (mostly 1 ... 8), how the coefficients are formed, the allocation plan, which
// pointers are null, then the coefficient bytes.
#include <cstring>
#include <vector>

#include "fuzz_core_double.h"
#include "fuzz_input.h"
#include "fuzz_reference.h"
#include "gf/gf_context.h"
#include "ruxdi.h"

using fuzzsupport::Input;

namespace {

// Status the checks before any allocation predict, Ok when they all pass.
RuxStatus coefficientChecks(int32_t m, const uint8_t* c) {
    if (c[m] != 1) return ruxStatusBadArgument;
    for (int32_t i = m - 1; i >= 0; --i)
        if (c[i] > 1) return ruxStatusBadArgument;
    return ruxStatusOk;
}

void checkTables(const RuxsGFContext_8u* f, int32_t m, int poly) {
    const int q = 1 << m;
    const auto* base = reinterpret_cast<const uint8_t*>(f);
    FUZZ_CHECK(f->tag == 0x434D416Eu);
    FUZZ_CHECK(f->m == m && f->q == q && f->fieldPoly == poly);
    FUZZ_CHECK(f->expTable == base + sizeof(RuxsGFContext_8u));
    FUZZ_CHECK(f->logTable == f->expTable + q);
    const uint8_t alpha = fuzzsupport::refPrimitive(poly, m);
    FUZZ_CHECK(f->primitive == alpha);
    uint8_t x = 1;
    for (int i = 0; i < q - 1; ++i) {
        FUZZ_CHECK(f->expTable[i] == x);
        FUZZ_CHECK(f->logTable[x] == i);
        x = (m == 1) ? 1 : fuzzsupport::refMul(x, alpha, poly, m);
    }
    FUZZ_CHECK(f->expTable[q - 1] == 1);
    FUZZ_CHECK(f->logTable[0] == 0xFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const int32_t m = in.boundary(1, 8);
    const bool valid = m >= 1 && m <= 8;
    const uint8_t mode = in.byte();
    const int32_t failAt = in.byte() % 10;  // 0: no refusal
    const bool fromThenOn = in.flag();
    const uint8_t nulls = in.byte();
    const bool nullCoeffs = (nulls & 0x07) == 0x07;
    const bool nullCtx = (nulls & 0x38) == 0x38;

    // Exactly m + 1 coefficient bytes (one for an m out of range, which is never read).
    std::vector<uint8_t> coeffs(valid ? static_cast<size_t>(m) + 1 : 1u, 0);
    int poly = 0;
    if (valid) {
        if ((mode & 3) == 0) {
            // A polynomial of the list of irreducible ones, or its neighbour.
            const std::vector<int> list = fuzzsupport::fieldPolynomials(m);
            poly = list[in.byte() % list.size()] ^ (((mode >> 2) & 1) ? 0 : (in.byte() & ((1 << m) - 1)));
            for (int32_t i = 0; i <= m; ++i) coeffs[static_cast<size_t>(i)] = static_cast<uint8_t>((poly >> i) & 1);
        } else {
            for (int32_t i = 0; i <= m; ++i) {
                const uint8_t b = in.byte();
                coeffs[static_cast<size_t>(i)] = ((mode & 3) == 1) ? static_cast<uint8_t>(b & 1) : b;
            }
            if ((mode & 3) == 1) coeffs[static_cast<size_t>(m)] = 1;
        }
    }

    int32_t blockSize = 600;
    if (valid) FUZZ_CHECK(ruxsGFGetSize_8u(m, &blockSize) == ruxStatusOk);
    std::vector<uint64_t> blockWords((static_cast<size_t>(blockSize) + 7) / 8);
    auto* block = reinterpret_cast<uint8_t*>(blockWords.data());
    std::memset(block, in.byte(), static_cast<size_t>(blockSize));
    const std::vector<uint8_t> before(block, block + blockSize);

    fuzzcore::plan(failAt, fromThenOn);
    const int32_t liveBefore = fuzzcore::liveBlocks();
    auto* ctx = reinterpret_cast<RuxsGFContext_8u*>(block);
    const RuxStatus st = ruxsGFInit_8u(m, nullCoeffs ? nullptr : coeffs.data(), nullCtx ? nullptr : ctx);

    FUZZ_CHECK(fuzzcore::liveBlocks() == liveBefore);
    FUZZ_CHECK(fuzzcore::badReleases() == 0);

    RuxStatus expected;
    if (nullCoeffs || nullCtx) {
        expected = ruxStatusNullPointer;
    } else if (!valid) {
        expected = ruxStatusOutOfRange;
    } else {
        expected = coefficientChecks(m, coeffs.data());
        if (expected == ruxStatusOk) {
            poly = 0;
            for (int32_t i = m; i >= 0; --i) poly = 2 * poly + coeffs[static_cast<size_t>(i)];
            const bool irreducible = fuzzsupport::binIrreducible(static_cast<uint64_t>(poly));
            expected = irreducible ? ruxStatusOk : ruxStatusBadArgument;
            // A refused request ends the call with ruxStatusNoMemory, whatever it would
            // have found; where the double cannot see the library's requests, the real
            // allocator serves them all.
            if (fuzzcore::refused() > 0) expected = ruxStatusNoMemory;
        } else {
            FUZZ_CHECK(fuzzcore::requests() == 0);
        }
    }
    if (expected != ruxStatusOk && expected != ruxStatusNoMemory && expected != ruxStatusBadArgument)
        FUZZ_CHECK(fuzzcore::requests() == 0);
    FUZZ_CHECK(st == expected);
    if (st == ruxStatusOk) {
        checkTables(ctx, m, poly);
    } else {
        FUZZ_CHECK(std::memcmp(block, before.data(), before.size()) == 0);
    }
    return 0;
}
