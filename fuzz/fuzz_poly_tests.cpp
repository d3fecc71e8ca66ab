// The irreducibility and primitivity tests on arbitrary polynomials, with allocation
// failures driven from the input. A coefficient outside {0, 1}, and for the primitivity
// test a degree above 32, is refused with ruxStatusOutOfRange before any memory is
// requested. Every call must release every block it obtained; a
// refused request must give ruxStatusNoMemory with the flag as the documentation says
// (not written, or 1 when the primitivity test's own request fails after it has written
// 1); and for a binary polynomial of degree 1 ... 32 stored without leading zeros the flag
// must match the reference: irreducible over GF(2^m) exactly when irreducible over GF(2)
// with the degree prime to m, primitive exactly when x has order 2^d - 1.
//
// Input: m of the polynomial's field, which test, knownIrreducible, the allocation plan,
// faults, the degree and how the coefficients are formed, then the coefficients.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_core_double.h"
#include "fuzz_fields.h"
#include "poly/poly_object.h"

using fuzzsupport::Field;
using fuzzsupport::Input;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    fuzzcore::plan(0, false);  // the field below is built with every request served
    const int32_t m = in.range(1, 8);
    Field field(m, fuzzsupport::pickFieldPoly(in, m));
    const bool primitiveTest = in.flag();
    const uint8_t knownByte = in.byte();
    const int32_t known = (knownByte < 100) ? 1 : (knownByte < 200) ? 0 : static_cast<int32_t>(in.i32());
    const int32_t failAt = in.byte() % 12;
    const bool fromThenOn = in.flag();
    const uint8_t fault = in.byte();
    const int32_t d = (in.byte() < 16) ? in.range(33, 48) : in.range(0, 32);
    const uint8_t mode = in.byte();

    // The polynomial: binary with a leading 1 (mostly), an entry of the list of small
    // irreducibles, or arbitrary bytes; stored leading zeros now and then.
    std::vector<uint8_t> c(static_cast<size_t>(d) + 1, 0);
    if ((mode & 7) == 0 && d >= 1 && d <= 16) {
        std::vector<uint32_t> same;
        for (uint32_t g : fuzzsupport::smallIrreducibles())
            if (fuzzsupport::bitDegree(g) == d) same.push_back(g);
        const uint32_t g = same[in.u32() % same.size()];
        for (int32_t i = 0; i <= d; ++i) c[static_cast<size_t>(i)] = static_cast<uint8_t>((g >> i) & 1u);
    } else {
        for (auto& v : c) v = ((mode & 7) == 7) ? in.byte() : static_cast<uint8_t>(in.byte() & 1u);
        if ((mode & 0x18) != 0x18) c.back() = 1;
    }

    int32_t blockSize = 0;
    FUZZ_CHECK(ruxsPolyGFGetSize_8u(d, &blockSize) == ruxStatusOk);
    std::unique_ptr<uint64_t[]> words(new uint64_t[(static_cast<size_t>(blockSize) + 7) / 8]);
    auto* poly = reinterpret_cast<RuxsPolyGF_8u*>(words.get());
    FUZZ_CHECK(ruxsPolyGFInit_8u(field.ctx(), d, poly) == ruxStatusOk);
    FUZZ_CHECK(ruxsPolyGFSetCoeffs_8u(c.data(), d, poly) == ruxStatusOk);
    const std::vector<uint8_t> blockBefore(reinterpret_cast<uint8_t*>(poly),
                                           reinterpret_cast<uint8_t*>(poly) + blockSize);

    const bool nullPoly = (fault & 0x0F) == 1;
    const bool nullFlag = (fault & 0x0F) == 2;
    const bool badTag = (fault & 0x0F) == 3;
    const uint32_t savedTag = poly->tag;
    if (badTag) poly->tag ^= 1u << (fault >> 3);

    fuzzcore::plan(failAt, fromThenOn);
    const int32_t liveBefore = fuzzcore::liveBlocks();
    int32_t flag = 0x1234;
    int32_t* flagPtr = nullFlag ? nullptr : &flag;
    const RuxsPolyGF_8u* polyPtr = nullPoly ? nullptr : poly;
    const RuxStatus st = primitiveTest ? ruxsPolyGFPrimitive_8u(polyPtr, known, flagPtr)
                                       : ruxsPolyGFIrreducible_8u(polyPtr, flagPtr);
    poly->tag = savedTag;

    FUZZ_CHECK(fuzzcore::liveBlocks() == liveBefore);
    FUZZ_CHECK(fuzzcore::badReleases() == 0);
    FUZZ_CHECK(std::memcmp(poly, blockBefore.data(), blockBefore.size()) == 0);

    if (nullPoly || nullFlag || badTag) {
        FUZZ_CHECK(st == (nullPoly || nullFlag ? ruxStatusNullPointer : ruxStatusContextMismatch));
        FUZZ_CHECK(flag == 0x1234);
        FUZZ_CHECK(fuzzcore::requests() == 0);
        return 0;
    }

    // Coefficients outside {0, 1}, and for the primitivity test a degree beyond the
    // prime-factor table's 32 rows, are refused before any memory is requested.
    bool binary = true;
    for (uint8_t v : c) binary = binary && v <= 1;
    if (!binary || (primitiveTest && d > 32)) {
        FUZZ_CHECK(st == ruxStatusOutOfRange);
        FUZZ_CHECK(flag == 0x1234);
        FUZZ_CHECK(fuzzcore::requests() == 0);
        return 0;
    }

    if (fuzzcore::refused() > 0) {
        FUZZ_CHECK(st == ruxStatusNoMemory);
        if (d == 0) return 0;  // how many blocks a constant needs is the library's choice
        // Which request was refused first: the irreducibility test's four come first
        // when the primitivity test runs it.
        const bool ownRequest = primitiveTest && (known == 1 || failAt > 4);
        if (ownRequest) {
            FUZZ_CHECK(flag == 1);
        } else {
            FUZZ_CHECK(flag == 0x1234);
        }
        return 0;
    }
    FUZZ_CHECK(st == ruxStatusOk);
    FUZZ_CHECK(flag == 0 || flag == 1);

    // The reference, where the documentation fixes the answer.
    if (c.back() != 1 || d < 1 || d > 32) return 0;
    uint64_t bits = 0;
    for (int32_t i = d; i >= 0; --i) bits = 2 * bits + c[static_cast<size_t>(i)];
    const bool irreducibleHere =
        d == 1 || (fuzzsupport::binIrreducible(bits) && fuzzsupport::gcdInt(d, m) == 1);
    if (!primitiveTest) {
        FUZZ_CHECK(flag == (irreducibleHere ? 1 : 0));
    } else {
        const bool passes = (known == 1) || irreducibleHere;
        const bool full = d >= 2 && fuzzsupport::binOrderOfXIsFull(bits);
        FUZZ_CHECK(flag == ((passes && full) ? 1 : 0));
    }
    return 0;
}
