// Hot stages of the Reed-Solomon codec as kernels: the division by the generator (the
// encoder's parity), the syndromes (through the received word's remainder), Euclid's
// algorithm for the key equation, the root search and the error values. Each stage has a portable version, which is the
// reference, and SIMD versions for x86 (SSSE3, AVX2) and aarch64 (NEON), the kernel
// tables of rs_kernel_set.h, that return and write exactly what the portable version does.
//
// The stage functions without a suffix (rsRemainder, rsWordSyndromes, rsRootSearch,
// rsErrorValues) choose the version, all in one place (rs_dispatch.cpp), from the call's
// choice in its tables (rs_isa.h) and the size of the work. All versions of the
// architecture are always compiled, so the differential tests run every kernel that the
// test machine supports against the portable one.
//
// The kernels take plain arrays and the call's product tables; they check nothing.
#pragma once

#include <cstdint>

#include "rs/kernels/rs_fast_field.h"

namespace rux {

// ---------------------------------------------------------------------------------------
// Division by a monic divisor g of degree d, 1 <= d <= 254
// ---------------------------------------------------------------------------------------

// Widest row: d rounded up to a multiple of 8.
inline constexpr int32_t kRsRowMax = 256;

// Multiples of the divisor's tail: row c of `lo` is c * (g[d-1], g[d-2], ..., g[0]) and row
// c of `hi` is (16 c) * (the same), c = 0 ... 15, each `stride` bytes (d rounded up to a
// multiple of 8, zero after the first d). A feedback symbol f of the long division
// contributes lo[f & 15] XOR hi[f >> 4] to the d positions after it. Built per call on
// the stack from the field's tables; the portable division's own.
struct RsDivisionRows {
    int32_t d;
    int32_t stride;
    alignas(32) uint8_t lo[16 * kRsRowMax];
    alignas(32) uint8_t hi[16 * kRsRowMax];
};

// Fills rows for the monic divisor whose coefficients are g[0 ... d] (g[i] of x^i,
// g[d] = 1) over the field whose polynomial is fp.
void rsBuildDivisionRows(RsDivisionRows& rows, const uint8_t* g, int32_t d, RsFieldPoly fp) noexcept;

// Remainder of w(x) modulo g, for the word w of `len` coefficients (d < len <= 255),
// highest power first: w = head[0 ... headLen-1] followed by len - headLen zeros
// (1 <= headLen <= len). Writes the d coefficients of the remainder into rem, highest
// power first (rem[0] is the coefficient of x^(d-1)); reads head and rows only.
void rsDivide_portable(const uint8_t* head, int32_t headLen, int32_t len,
                       const RsDivisionRows& rows, uint8_t* rem) noexcept;

// rem = (h(x) x^d) mod g for the monic divisor g[0 ... d] (g[d] = 1, 1 <= d <= 254) and
// h = head[0 ... count-1] (count >= 1, highest power first); rem[0 ... d-1] highest power
// first. The encoder's parity (h the message). Needs only the field polynomial. The SIMD
// versions take d <= 32.
void rsRemainder_portable(const uint8_t* g, int32_t d, RsFieldPoly fp, const uint8_t* head,
                          int32_t count, uint8_t* rem) noexcept;
void rsRemainder(RsIsa isa, const uint8_t* g, int32_t d, RsFieldPoly fp, const uint8_t* head,
                 int32_t count, uint8_t* rem) noexcept;

// ---------------------------------------------------------------------------------------
// Syndromes
// ---------------------------------------------------------------------------------------

// g[0 ... d] = (x + roots[0]) ... (x + roots[d-1]), g[i] the coefficient of x^i, from the
// field context's tables (1 <= d <= 254).
void rsGeneratorOfRoots(const uint8_t* roots, int32_t d, const RuxsGFContext_8u* f, uint8_t* g) noexcept;

// rem[0 ... d-1] = w mod g (highest power first) for the received word w of n symbols in
// codeword order (word[0] the coefficient of x^(n-1)) and the generator
// g = (x + roots[0]) ... (x + roots[d-1]), roots[i] = roots[0] alpha^i (1 <= d < n <= 255).
// Returns true when the remainder is not zero, that is when w is not a codeword. Needs
// only the field context (no product tables). The SIMD versions take d <= 32.
bool rsWordRemainder_portable(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t d,
                              const RuxsGFContext_8u* f, uint8_t* rem) noexcept;
bool rsWordRemainder(RsIsa isa, const uint8_t* word, int32_t n, const uint8_t* roots, int32_t d,
                     const RuxsGFContext_8u* f, uint8_t* rem) noexcept;

// s[i] = rem(roots[i]), i = 0 ... d-1, for the remainder rem[0 ... d-1] (highest power
// first): the word's syndromes, since g vanishes at the roots. The SIMD versions take
// d <= 32.
void rsRemainderSyndromes_portable(const uint8_t* rem, int32_t d, const uint8_t* roots,
                                   const RsFastField& ff, uint8_t* s) noexcept;
void rsRemainderSyndromes(const uint8_t* rem, int32_t d, const uint8_t* roots, const RsFastField& ff,
                          uint8_t* s) noexcept;

// c[0] + c[1] x + ... + c[degree] x^degree, summed term by term: the same value as
// Horner's rule, without its chain of dependent lookups.
inline uint8_t rsEvaluateTerms(const uint8_t* c, int32_t degree, uint8_t x, const RsFastField& ff) noexcept {
    if (x == 0) return c[0];
    const int32_t lx = ff.log[x];
    // Term s is c[s] x^s; its exponent s log x advances by log x per term.
    uint8_t v = c[0];
    int32_t e = 0;
    for (int32_t s = 1; s <= degree; ++s) {
        e = ff.advance(e, lx);
        v = static_cast<uint8_t>(v ^ ff.mulExp(c[s], e));
    }
    return v;
}

// ---------------------------------------------------------------------------------------
// Root search
// ---------------------------------------------------------------------------------------

// Searches the roots of the locator lam[0 ... degree] (lam[degree] != 0, degree >= 1) over
// the field ff: for j = 1, 2, ..., q - 1 in increasing order, while fewer than `degree` roots
// are found, a root alpha^j writes the index q - 1 - j into indices[found++]. Returns the
// number found; writes nothing else. Any degree below q - 1.
int32_t rsRootSearch_portable(const uint8_t* lam, int32_t degree, const RsFastField& ff,
                              uint8_t* indices) noexcept;
int32_t rsRootSearch(const uint8_t* lam, int32_t degree, const RsFastField& ff,
                     uint8_t* indices) noexcept;

// ---------------------------------------------------------------------------------------
// Key equation: Massey's synthesis, Euclid's algorithm
// ---------------------------------------------------------------------------------------

// Most check symbols the key equation takes: n - k of the longest code.
inline constexpr int32_t kRsMaxCheck = 254;

// Massey's shift-register synthesis in its errors-and-erasures form over the syndromes
// S = s[0 ... sDeg] (sDeg <= d, coefficients above sDeg taken as 0; s_1 ... s_d used),
// d = n - k (1 <= d <= kRsMaxCheck), started from lambda[0 ... e], e = *lambdaDeg <= d (the
// erasure locator, lambda[0] = 1), for the steps e + 1 ... d. At the end lambda[0 ...
// *lambdaDeg] is the errata locator (its degree lowered; nothing above it written) and
// omega[0 ... top] = S * Lambda mod x^(L+1), top = min(deg Lambda + sDeg, d) and L the
// register's final length, the coefficients from L + 1 to top 0 (S * Lambda has no other
// below x^(d+1)), *omegaDeg its degree lowered. Returns whether Lambda changed (false:
// every discrepancy was 0). The SIMD versions take d <= 32.
bool rsMassey_portable(const uint8_t* s, int32_t sDeg, int32_t d, uint8_t* lambda, int32_t* lambdaDeg,
                       uint8_t* omega, int32_t* omegaDeg, const RsFastField& ff) noexcept;
bool rsMassey(const uint8_t* s, int32_t sDeg, int32_t d, uint8_t* lambda, int32_t* lambdaDeg,
              uint8_t* omega, int32_t* omegaDeg, const RsFastField& ff) noexcept;

// Euclid's algorithm on r_prev = x^(d+1) and r_cur = S = s[0 ... sDeg] (s[sDeg] != 0 unless
// sDeg = 0; sDeg <= d, 1 <= d <= kRsMaxCheck), with the auxiliaries t_prev = 0 and
// t_cur = 1, while deg r_cur > delta (0 <= delta <= d): each step divides r_prev by r_cur
// and sets t_next = t_prev + q t_cur for the quotient q, so that t_cur S = r_cur mod
// x^(d+1) throughout. At the end omega[0 ... *omegaDeg] = r_cur and lambda[0 ... returned
// degree] = t_cur, neither scaled, each degree lowered past zero leading coefficients; writes
// nothing else. The SIMD versions take d <= 32.
// out[0 ... top] = (p g) mod x^(limit+1), top = min(dp + e, limit), for p = p[0 ... dp] and
// g = g[0 ... e] (0 <= dp, e, limit <= kRsMaxCheck); out may be p. Writes nothing else.
// The SIMD versions take limit <= 32.
void rsMulLow_portable(const uint8_t* p, int32_t dp, const uint8_t* g, int32_t e, int32_t limit,
                       const RsFastField& ff, uint8_t* out) noexcept;
void rsMulLow(const uint8_t* p, int32_t dp, const uint8_t* g, int32_t e, int32_t limit, const RsFastField& ff,
              uint8_t* out) noexcept;

// The three slots of Euclid's step in turn: the new one becomes the current, the current
// the previous, and the previous, no longer needed, takes the next.
inline void rsEuclidRotate(int32_t& prev, int32_t& cur, int32_t& next) noexcept {
    const int32_t freed = prev;
    prev = cur;
    cur = next;
    next = freed;
}

int32_t rsEuclid_portable(const uint8_t* s, int32_t sDeg, int32_t d, int32_t delta, const RsFastField& ff,
                          uint8_t* lambda, uint8_t* omega, int32_t* omegaDeg) noexcept;
int32_t rsEuclid(const uint8_t* s, int32_t sDeg, int32_t d, int32_t delta, const RsFastField& ff,
                 uint8_t* lambda, uint8_t* omega, int32_t* omegaDeg) noexcept;

// ---------------------------------------------------------------------------------------
// Error values
// ---------------------------------------------------------------------------------------

// x mod (q - 1) for 0 <= x < 2^(2m) = (q - 1 + 1)^2, without a division: 2^m is 1 modulo
// q - 1 = 2^m - 1, so the bits from m up fold onto the low ones.
inline int32_t rsFoldExponent(int32_t x, int32_t q1, int32_t m) noexcept {
    x = (x & q1) + (x >> m);
    x = (x & q1) + (x >> m);
    return x >= q1 ? x - q1 : x;
}

// Forney's values from the evaluations, with what they need of the field held apart from
// the tables' block (so that stores of values cannot make the compiler read it again).
struct RsForney {
    const uint16_t* log;
    const uint8_t* exp;
    int32_t q1, m, c;

    RsForney(const RsFastField& ff, int32_t cExp) noexcept : log(ff.log), exp(ff.exp), q1(ff.q1), m(ff.m), c(cExp) {}

    // The value at index j from omega = Omega(X^-1) and delta = D(X^-1) != 0:
    // X^c omega / delta, X = alpha^j, from the one exponent j c + log omega - log delta. The
    // exponent stays below 2^(2m) also for omega = 0, whose value is 0.
    uint8_t value(int32_t j, uint8_t omega, uint8_t delta) const noexcept {
        const uint8_t v = exp[rsFoldExponent(j * c + log[omega] + q1 - log[delta], q1, m)];
        return omega == 0 ? uint8_t{0} : v;
    }
};

// Forney's values for indices[0 ... count-1] (each below q - 1): with X^-1 = alpha^(q-1-j)
// for index j, values[t] = X^c * Omega(X^-1) / D(X^-1), c = (2 - b) mod (q - 1)
// (roots[0] = alpha^b), Omega = evaluator[0 ... oDeg] and D = derivative[0 ... dDeg] the
// formal derivative of the locator: in characteristic 2 its odd coefficients are zero, and
// the kernels read only the even ones (D(x) = E(x^2)). Returns 0, or -1 at the first index
// where D vanishes, values[t] written for the indices before it only.
int32_t rsErrorValues_portable(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                               int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                               const RsFastField& ff, uint8_t* values) noexcept;
int32_t rsErrorValues(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                      int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                      const RsFastField& ff, uint8_t* values) noexcept;

}  // namespace rux
