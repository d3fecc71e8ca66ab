// Decoding stages shared by both Reed-Solomon decoders, the work-buffer layout helpers
// and the common decoder frame into which each decoder plugs its locator search.
//
// Working polynomials are RuxsPolyGF_8u headers in the decoder's own local storage whose
// coefficient arrays are regions of the caller's work buffer, back to back from its first
// byte with no padding. Region 0 is always R, the received word (n bytes, R[j] = codeword
// byte n - 1 - j), region 1 is always S, the syndromes (later the error indices).
//
// The stages check nothing: the frame and the decoders call them only with arguments
// that satisfy the conditions written next to each one.
#pragma once

#include <cstdint>

#include "rs/rs_context.h"
#include "rs/kernels/rs_fast_field.h"

namespace rux {

// ---------------------------------------------------------------------------------------
// Work-buffer layout
// ---------------------------------------------------------------------------------------

// Lays the header p over `capacity` bytes of the work buffer at `offset` and sets its
// coefficient 0 to `constant` (0 for the zero polynomial, 1 for the constant 1). Returns
// the offset just past the region.
inline int32_t rsLayRegion(RuxsPolyGF_8u* p, const RuxsRSDecodeContext_8u* ctx, uint8_t* buffer,
                           int32_t offset, int32_t capacity, uint8_t constant) noexcept {
    polyLayOver(p, ctx->field, buffer + offset, capacity);
    p->coeffs[0] = constant;
    return offset + capacity;
}

// Lays R over the first n bytes without writing any of them: the load of the received
// word is the only writer, so a codeword at the buffer's start is read whole.
inline int32_t rsLayReceived(RuxsPolyGF_8u* r, const RuxsRSDecodeContext_8u* ctx,
                             uint8_t* buffer) noexcept {
    polyLayOver(r, ctx->field, buffer, ctx->n);
    return ctx->n;
}

// Number of erasures a decoder works with: the count when the list is given and the
// count is non-zero, else 0. Call after rsCheckErasures_8u accepted the list.
inline int32_t rsErasureCount(const int32_t* erasures, int32_t count) noexcept {
    return (erasures != nullptr && count != 0) ? count : 0;
}

// Horner evaluation from the stored degree down: v = P[deg]; v = P[j] + v * x.
uint8_t rsEvaluate_8u(const RuxsPolyGF_8u* p, uint8_t x) noexcept;

// ---------------------------------------------------------------------------------------
// Entry check of the erasure list
// ---------------------------------------------------------------------------------------

// True when the list is acceptable: count 0 or a null array (no erasures, whatever the
// count); otherwise 0 < count <= maxCount and every position in 0 ... n - 1. Reads the
// array only when it is non-null and the count is in range; writes nothing.
bool rsCheckErasures_8u(const int32_t* erasures, int32_t count, int32_t n,
                        int32_t maxCount) noexcept;

// ---------------------------------------------------------------------------------------
// Stages
// ---------------------------------------------------------------------------------------

// S = 1 + s_1 x + ... + s_count x^count, s_i = R(roots[i - 1]), degree lowered past zero
// leading coefficients. S needs capacity >= count + 1.
void rsSyndromes_8u(RuxsPolyGF_8u* s, const RuxsPolyGF_8u* r, const uint8_t* roots,
                    int32_t count, const RsFastField& ff) noexcept;

// The same syndromes from the received word's remainder modulo the generator
// (rsWordRemainder, rem[0 ... count-1] highest power first; null when it is zero, which
// needs no product tables): S = 1 + s_1 x + ... with s_i = rem(roots[i - 1]), degree
// lowered. S needs capacity >= count + 1.
void rsSyndromesOfRemainder_8u(RuxsPolyGF_8u* s, const uint8_t* rem, const RuxsRSDecodeContext_8u* ctx,
                               int32_t count, const RsFastField* ff) noexcept;

// Fields of at most kRsSmallFieldSize elements, whose words are at most 15 symbols long:
// their syndromes come from the word's bit planes and constant tables over GF(16) with a
// primitive polynomial, otherwise by Horner's rule with one product table per root (16
// bytes, from the field polynomial alone); either is cheaper than the division, which
// builds the generator and its rows on every call, and needs no per-call product tables.
inline constexpr int32_t kRsSmallFieldSize = 16;
inline bool rsSmallField(const RuxsGFContext_8u* f) noexcept { return f->q <= kRsSmallFieldSize; }

// S = 1 + s_1 x + ... + s_count x^count, s_i = R(roots[i - 1]), for a field with
// rsSmallField, count < 16 and R's coefficients elements of the field; degree lowered.
// Needs only the field polynomial. S needs capacity >= count + 1.
void rsSyndromesSmallField_8u(RuxsPolyGF_8u* s, const RuxsPolyGF_8u* r, const uint8_t* roots,
                              int32_t count) noexcept;

// True when the syndromes by division (rsWordRemainder) are the cheaper way for a code of length n with d = n - k
// check symbols: the division and the evaluations of the remainder cost about
// d (n - d) / 8 + d^2 products against n d for evaluating the word at each root.
// A divisor of degree 8 or less divides in one machine word, cheaper than the evaluations
// for any length.
inline constexpr bool rsSyndromesByDivision(int32_t n, int32_t d) noexcept { return 4 * d <= n || d <= 8; }

// True when the syndromes s[1 ... d] (d >= 2, S's coefficients) are those of a single
// error: every one non-zero and each the one before times X = s_2 / s_1 = alpha^j, j < n.
// Then *index = j and *value = E = s_1 / X^b (roots[0] = alpha^b): R + E x^j has every
// syndrome 0, so it is a codeword, and the only one within one symbol of R, the code's
// distance being d + 1 >= 3; either decoder would find the same. Reads the field
// context's tables only, so it needs no product tables.
bool rsSingleError(const uint8_t* s, int32_t d, const RuxsRSDecodeContext_8u* ctx, int32_t* index,
                   uint8_t* value) noexcept;

// True when the syndromes s[0 ... d - 1] = s_1 ... s_d (d >= 4, no erasures) are those of
// two errors: the register of length two that s_1 ... s_4 determine (Lambda_1 s_(i-1) +
// Lambda_2 s_(i-2) = s_i, its determinant s_2^2 + s_1 s_3 non-zero, so no shorter one
// generates them) generates every s_i up to s_d, and its locator 1 + Lambda_1 x +
// Lambda_2 x^2 has two distinct roots X^-1, X = alpha^j with j < n. Then lambda[0 ... 2]
// is that locator, omega[0 ... 2] = S Lambda mod x^3 (S Lambda has no other coefficient
// below x^(d+1)) and indices[0] > indices[1] the two j, in the order of the root search.
// With 2 * 2 <= d the shortest register is unique, so Massey's synthesis ends with the same
// locator and the root search finds the same indices.
bool rsTwoErrors(const uint8_t* s, int32_t d, int32_t n, const RsFastField& ff, uint8_t* lambda,
                 uint8_t* omega, uint8_t* indices) noexcept;

// The erasure locator Gamma = prod(1 + X_p x) over the listed positions p in list order,
// X_p = alpha^(n-1-p), into gamma[0 ... count] (room for count + 1 coefficients); returns
// its degree, count (0 for count <= 0: Gamma = 1). A position named twice gives a squared
// factor. The positions must be checked (0 ... n - 1).
int32_t rsErasureLocator_8u(uint8_t* gamma, const int32_t* erasures, int32_t count, int32_t n,
                            const RsFastField& ff) noexcept;

// P = P * Gamma mod x^(limit + 1), Gamma = gamma[0 ... e] of degree e; the degree is then
// lowered. P must have room for min(deg P + e, limit) + 1 coefficients.
void rsMulErasureLocator_8u(RuxsPolyGF_8u* p, const uint8_t* gamma, int32_t e, int32_t limit,
                            const RsFastField& ff) noexcept;

// Chien search: for j = 1 ... q - 1 while fewer than deg(locator) roots are found,
// a root alpha^j gives the index q - 1 - j. Writes at most deg(locator) bytes into
// indices (in decreasing index order) and returns how many were found.
int32_t rsFindErrorPositions_8u(uint8_t* indices, const RuxsPolyGF_8u* locator,
                                const RsFastField& ff) noexcept;

// The indices n - 1 - p of the erasure positions p (checked, 0 ... n - 1) in decreasing
// order, as rsFindErrorPositions_8u gives the roots' indices of the erasure locator: returns count, or -1 when a
// position is named twice (the locator then has a repeated root, which the root search
// would find once, fewer roots than its degree).
int32_t rsErasureIndices(uint8_t* indices, const int32_t* erasures, int32_t count, int32_t n) noexcept;

// Replaces the locator by its formal derivative in its own storage (odd powers move down
// by one, even ones vanish); a constant becomes the zero polynomial. Coefficient d is
// left as it was, above the new degree.
void rsDeriveLocator_8u(RuxsPolyGF_8u* locator) noexcept;

// Forney correction: for each index j < n in indices[0 ... count - 1], the error value
// e_j = X^(2-b) * Omega(X^-1) / D(X^-1), X = alpha^j, roots[0] = alpha^b, D the locator's
// derivative. All values are computed first; R is changed only when D is non-zero at
// every index and the values account for the received word's syndromes (syndromes[i] =
// s_(i+1), i = 0 ... n-k-1), so that the corrected word is a codeword; either every index
// is corrected or none is (returns -1). The indices are the errata of the locator whose
// derivative is given (as many as its degree, its roots their inverses), and Omega
// satisfies locator * S = Omega mod x^(n-k+1), as both decoders ensure; the check of the
// syndromes relies on that (rs_stages.cpp). On success it returns how many of the values were
// non-zero, that is how many bytes of R changed.
// count <= kRsMaxErrata.
int32_t rsCorrectErrors_8u(RuxsPolyGF_8u* r, const RuxsPolyGF_8u* derivative,
                           const RuxsPolyGF_8u* evaluator, const uint8_t* indices, int32_t count,
                           const uint8_t* syndromes, const RuxsRSDecodeContext_8u* ctx, const RsFastField& ff) noexcept;

// rsCorrectErrors_8u for two indices, the same outcome: with a derivative of degree 0 (a
// locator of degree 2) and Omega of degree at most 2 the values come from those three
// terms directly; any other pair of polynomials goes to rsCorrectErrors_8u.
int32_t rsCorrectTwoErrors_8u(RuxsPolyGF_8u* r, const RuxsPolyGF_8u* derivative, const RuxsPolyGF_8u* evaluator,
                              const uint8_t* indices, const uint8_t* syndromes, const RuxsRSDecodeContext_8u* ctx,
                              const RsFastField& ff) noexcept;

// rsCorrectErrors_8u for a field with rsSmallField and count < 16 indices, the same
// outcome: over GF(16) with a primitive field polynomial both polynomials are evaluated
// at every point at once from their bit planes (rs/kernels/rs_gf16_planes.h), any other
// field goes to rsCorrectErrors_8u.
int32_t rsCorrectSmallField_8u(RuxsPolyGF_8u* r, const RuxsPolyGF_8u* derivative, const RuxsPolyGF_8u* evaluator,
                               const uint8_t* indices, int32_t count, const uint8_t* syndromes,
                               const RuxsRSDecodeContext_8u* ctx, const RsFastField& ff) noexcept;

// Most indices the correction takes: found roots (distinct, below n) plus erasures.
inline constexpr int32_t kRsMaxErrata = 2 * kRsMaxLength;

// ---------------------------------------------------------------------------------------
// Decoder frame
// ---------------------------------------------------------------------------------------

// Everything a decoder's own steps see. The frame fills ctx, erasures, e, buffer, R and
// S (laid out, loaded, syndromes computed, not all zero); the decoder lays its remaining
// regions after `next` and leaves its locator and evaluator in locator and evaluator.
struct RsDecodeWork {
    const RuxsRSDecodeContext_8u* ctx;
    const int32_t* erasures;  // checked positions; null when e == 0
    int32_t e;                // number of erasures, 0 ... n - k
    uint8_t* buffer;          // the caller's work buffer
    int32_t next;             // first buffer offset after R and S
    const RsFastField* fast;  // the field's tables laid out for this call
    RuxsPolyGF_8u received;   // R: region 0, capacity n, degree n - 1
    RuxsPolyGF_8u syndromes;  // S: region 1; after the root search, the indices
    RuxsPolyGF_8u locator;    // laid out by the decoder
    RuxsPolyGF_8u evaluator;  // laid out by the decoder
    bool rootsKnown;          // set by a decoder whose locator is the erasure locator
};

// What the frame knows of a small field's word with e distinct erasures and at most one
// error besides them (rsTryErasures), for the decoder's Steps::known.
struct RsKnownErrata {
    const uint8_t* gamma;    // the erasure locator, gamma[0 ... e]
    const uint8_t* product;  // S Gamma mod x^(d+1), product[0 ... d]
    const uint8_t* psi;      // the errata locator Gamma (1 + X x), or Gamma; psi[0 ... psiDeg]
    int32_t psiDeg;          // e + 1 with the error, else e
    const uint8_t* omega;    // S Psi mod x^(d+1), omega[0 ... psiDeg] (zero above)
    int32_t omegaDeg;        // its degree
    int32_t error;           // the error's index j (X = alpha^j), or -1
    uint32_t marked;         // bit p for every errata position p
};

// A decoder's own part of the frame, as a struct of static functions passed to
// rsDecodeFrame_8u as its template argument:
//   static int32_t syndromeCapacity(int32_t d, int32_t e) noexcept;
//     capacity of S for n - k = d check symbols and e erasures;
//   static bool locate(RsDecodeWork& w) noexcept;
//     lays out the decoder's remaining regions from w.next on and finds the locator and
//     evaluator (applying the erasures as the decoder needs); false: decoding failure;
//   static int32_t roots(RsDecodeWork& w, uint8_t* indices) noexcept;
//     the locator's roots as indices (rsFindErrorPositions_8u's contract: at most deg
//     locator of them, the count returned; fewer, or -1, rejects the word);
//   static int32_t errata(RsDecodeWork& w, int32_t found) noexcept;
//     after the root search found `found` roots, all below n and as many as the locator's
//     degree: completes the index list in S's storage and the locator whose derivative
//     the correction uses (the errata locator); returns the number of indices to correct,
//     or -1 for a decoding failure;
//   static void single(const RsDecodeWork& w, int32_t d, uint8_t x) noexcept;
//     for a word with a single error at X = x and no erasures, which the frame corrects
//     without the search (rsSingleError): writes the decoder's regions after S as its
//     search, root search and derivative would leave them.
//   static bool two(RsDecodeWork& w, int32_t d, const uint8_t* lambda, const uint8_t* omega,
//                   const uint8_t* s) noexcept;
//     for a small field's word with two errors and no erasures (rsTwoErrors: Lambda =
//     lambda[0 ... 2], its Omega omega[0 ... 2], s = s_1 ... s_d): lays out the decoder's
//     regions and writes its locator and evaluator as its search would leave them, the
//     frame then correcting as after the root search; false, with nothing written, when
//     it cannot tell that cheaply (the frame then runs the search).
//   static void known(RsDecodeWork& w, int32_t d, const RsKnownErrata& k) noexcept;
//     for a small field's word whose errata are its distinct erasures and at most one
//     error (rsTryErasures, RsKnownErrata): lays out the decoder's regions and writes its
//     errata locator, evaluator and correction indices in S's storage as its search, root
//     search and errata step would leave them.
//
// The frame (rs/rs_decode_frame.h) makes the entry checks in their order: null codeword,
// context or buffer, and for the entry points that report positions null positions or
// count (ruxStatusNullPointer); the context's tag (ruxStatusContextMismatch);
// the erasure list (ruxStatusBadArgument); a codeword byte that is not a field element
// (ruxStatusOutOfRange). Then: load R, syndromes, zero-syndrome exit, locate, root search,
// count check, errata, derivative, correction, store R, then the errata positions when
// asked for. Any failure after the load returns ruxStatusDecodeFailure with the codeword
// exactly as passed and no position written.

}  // namespace rux
