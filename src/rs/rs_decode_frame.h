// The decoder frame both Reed-Solomon decoders run: entry checks, load of the received
// word, syndromes, zero-syndrome exit, the decoder's own locator search, root search,
// count check, derivative, correction, store and, when asked for, the errata positions.
// Each decoder supplies its own part as a struct of static functions (see RsDecoderSteps),
// so the frame is compiled once per decoder and per kind of entry point (with or without
// positions) with its steps inlined; without positions nothing of their work is compiled.
#pragma once

#include <bit>

#include "rs/kernels/rs_kernels.h"
#include "rs/rs_stages.h"

namespace rux {

// The received word back in the caller's array as it was passed: a word reversed in place
// is reversed back; a separate codeword array was never written.
inline RuxStatus rsRestore(uint8_t* codeword, const uint8_t* buffer, int32_t n,
                           RuxStatus status) noexcept {
    if (codeword == buffer) rsReverseInPlace(codeword, n);
    return status;
}

// The errata of a decoded word as byte positions, ascending and each once: the e listed
// erasures (checked, possibly repeated) and the byte positions n - 1 - j of the correction
// indices j (distinct, below n). positions receives them, *corrected their number.
// Every index that is not an erasure changed its byte: a located root X with error value
// 0 makes Omega(1/X) = 0, so the locator and Omega divided by (1 - X x) would solve the
// key equation with a locator of lower degree, which neither decoder's locator (Massey's
// shortest register, Euclid's first remainder below the bound) leaves room for.
inline void rsReportErrata(const int32_t* erasures, int32_t e, const uint8_t* indices,
                           int32_t count, int32_t n, int32_t* positions,
                           int32_t* corrected) noexcept {
    uint32_t marked[(kRsMaxLength + 32) / 32] = {};
    for (int32_t i = 0; i < e; ++i) {
        const auto p = static_cast<uint32_t>(erasures[i]);
        marked[p / 32] |= 1u << (p % 32);
    }
    for (int32_t i = 0; i < count; ++i) {
        const auto p = static_cast<uint32_t>(n - 1 - indices[i]);
        marked[p / 32] |= 1u << (p % 32);
    }
    // The marks read back a word at a time, so that a call with few errata (none on a word
    // that already is a codeword) costs a few steps rather than one per byte of the word.
    int32_t c = 0;
    for (int32_t w = 0; w * 32 < n; ++w)
        for (uint32_t bits = marked[w]; bits != 0; bits &= bits - 1)
            positions[c++] = w * 32 + std::countr_zero(bits);
    *corrected = c;
}

// The exit for a word that already is a codeword: handed back as passed, its errata the
// erasures.
template <bool kPositions>
inline RuxStatus rsAsPassed(const int32_t* erasures, int32_t e, uint8_t* codeword, const uint8_t* buffer,
                            int32_t n, int32_t* positions, int32_t* corrected) noexcept {
    if constexpr (kPositions) rsReportErrata(erasures, e, nullptr, 0, n, positions, corrected);
    return rsRestore(codeword, buffer, n, ruxStatusOk);
}

// The end of a decoding that changed R: R stored back into the caller's word
// (codeword[i] = R[n - 1 - i]) and, when asked for, the errata positions.
template <bool kPositions>
inline RuxStatus rsStoreCorrected(const int32_t* erasures, int32_t e, const uint8_t* indices, int32_t count,
                                  uint8_t* codeword, uint8_t* buffer, int32_t n, int32_t* positions,
                                  int32_t* corrected) noexcept {
    if (codeword == buffer) {
        rsReverseInPlace(buffer, n);
    } else {
        rsCopyReversed(codeword, buffer, n);
    }
    if constexpr (kPositions) rsReportErrata(erasures, e, indices, count, n, positions, corrected);
    return ruxStatusOk;
}

// A word with one error and no erasures (rsSingleError) corrected in place of the
// decoder's search: its one correction is the one the search would make, and the
// decoder's regions are left as its search would leave them (Steps::single, given the
// locator's root X^-1 = alpha^-j), S's first byte the index.
template <typename Steps, bool kPositions>
inline bool rsTrySingleError(const RsDecodeWork& w, int32_t d, uint8_t* codeword, int32_t n, int32_t* positions,
                             int32_t* corrected, RuxStatus* status) noexcept {
    int32_t j = 0;
    uint8_t value = 0;
    if (w.e != 0 || d < 2 || !rsSingleError(w.syndromes.coeffs, d, w.ctx, &j, &value)) return false;
    Steps::single(w, d, w.ctx->field->expTable[j]);
    w.received.coeffs[j] = static_cast<uint8_t>(w.received.coeffs[j] ^ value);
    const auto index = static_cast<uint8_t>(j);
    w.syndromes.coeffs[0] = index;
    *status = rsStoreCorrected<kPositions>(nullptr, 0, &index, 1, codeword, w.buffer, n, positions, corrected);
    return true;
}

// A small field's word with two errors and no erasures (d >= 4): the locator, its Omega
// and its roots from the syndromes (rsTwoErrors), the decoder's regions written as its
// search leaves them (Steps::two), the indices in S's storage as the root search leaves
// them, then the correction as after the search, so that every outcome is the search's.
// False, with nothing written, for any other word or when Steps::two declines; the frame
// then runs the search. Its own tables: the frame lays out its own only after this. Kept
// out of line, so that the frame's code for other words stays as it was.
template <typename Steps, bool kPositions>
[[gnu::noinline]] bool rsTryTwoErrors(RsDecodeWork& w, int32_t d, uint8_t* codeword, int32_t n,
                                      int32_t* positions, int32_t* corrected, RuxStatus* status) noexcept {
    uint8_t syndromes[kRsMaxLength];
    for (int32_t i = 1; i <= d; ++i)
        syndromes[i - 1] = i <= w.syndromes.degree ? w.syndromes.coeffs[i] : uint8_t{0};
    RsFastField fast;
    rsFastFieldInit(fast, w.ctx->field, rsKernelIsa());
    w.fast = &fast;
    uint8_t lambda[3];
    uint8_t omega[3];
    uint8_t two[2];
    if (!rsTwoErrors(syndromes, d, n, fast, lambda, omega, two) || !Steps::two(w, d, lambda, omega, syndromes)) {
        w.fast = nullptr;
        return false;
    }
    uint8_t* indices = w.syndromes.coeffs;
    indices[0] = two[0];
    indices[1] = two[1];
    rsDeriveLocator_8u(&w.locator);
    if (rsCorrectTwoErrors_8u(&w.received, &w.locator, &w.evaluator, indices, syndromes, w.ctx, fast) <= 0) {
        *status = rsRestore(codeword, w.buffer, n, ruxStatusDecodeFailure);
    } else {
        *status = rsStoreCorrected<kPositions>(nullptr, 0, indices, 2, codeword, w.buffer, n, positions, corrected);
    }
    return true;
}

// A small field's word with e erasures (e <= n - k, positions distinct) and at most one
// error besides them. With the erasure locator Gamma, P = S Gamma mod x^(d+1) has no
// coefficient from x^(e+1) to x^d when the errata are the erasures alone; a single error
// at X = alpha^j makes those coefficients (the erasures' modified syndromes) non-zero and
// each the one before times X, which needs two of them (d >= e + 2) to tell. Either way
// the errata locator is Psi = Gamma (1 + X x) (Gamma alone without the error) and its
// evaluator Omega = S Psi mod x^(d+1) = P (1 + X x), of degree at most deg Psi: every
// discrepancy of Massey's synthesis started from Gamma after its first deg Psi - e steps
// is 0, and Euclid's algorithm on the modified syndromes stops after deg Psi - e
// division steps, whose auxiliary is Psi / Gamma scaled. Steps::known writes the
// decoder's regions and the indices as its search, root search and errata step leave
// them; the correction and its check are then those after the search. False, with
// nothing written, for any other word (the frame then runs the search). It runs on the
// frame's tables, laid out for it. Kept out of line, so that the frame's code for other
// words stays as it was.
template <typename Steps, bool kPositions>
[[gnu::noinline]] bool rsTryErasures(RsDecodeWork& w, int32_t d, uint8_t* codeword, int32_t n,
                                     int32_t* positions, int32_t* corrected, RuxStatus* status) noexcept {
    const int32_t e = w.e;
    // A position named twice gives a repeated root, which the search rejects its own way.
    uint32_t marked = 0;
    for (int32_t i = 0; i < e; ++i) {
        const uint32_t bit = 1u << w.erasures[i];
        if ((marked & bit) != 0) return false;
        marked |= bit;
    }
    const RsFastField& ff = *w.fast;
    uint8_t gamma[kRsSmallFieldSize + 1];
    rsErasureLocator_8u(gamma, w.erasures, e, n, ff);
    gamma[e + 1] = 0;
    // S's coefficients are all written up to x^d (zero above its degree).
    const uint8_t* s = w.syndromes.coeffs;
    uint8_t product[kRsSmallFieldSize + 1];
    uint8_t above = 0;
    for (int32_t p = 0; p <= d; ++p) {
        const int32_t top = p < e ? p : e;
        uint8_t v = 0;
        for (int32_t i = 0; i <= top; ++i) v = static_cast<uint8_t>(v ^ ff.mul(gamma[i], s[p - i]));
        product[p] = v;
        if (p > e) above = static_cast<uint8_t>(above | v);
    }
    uint8_t psi[kRsSmallFieldSize + 1];
    uint8_t omega[kRsSmallFieldSize + 1];
    int32_t psiDeg = e;
    int32_t error = -1;
    if (above == 0) {
        for (int32_t i = 0; i <= e; ++i) {
            psi[i] = gamma[i];
            omega[i] = product[i];
        }
    } else {
        if (d - e < 2 || product[e + 1] == 0 || product[e + 2] == 0) return false;
        int32_t lx = ff.log[product[e + 2]] - ff.log[product[e + 1]];
        if (lx < 0) lx += ff.q1;
        for (int32_t p = e + 3; p <= d; ++p)
            if (product[p] != ff.mulExp(product[p - 1], lx)) return false;
        // X = alpha^j: an index of the word, and not an erasure's (a repeated root).
        if (lx >= n || (marked & (1u << (n - 1 - lx))) != 0) return false;
        marked |= 1u << (n - 1 - lx);
        error = lx;
        psiDeg = e + 1;
        psi[0] = 1;
        omega[0] = product[0];
        for (int32_t i = 1; i <= psiDeg; ++i) {
            psi[i] = static_cast<uint8_t>(gamma[i] ^ ff.mulExp(gamma[i - 1], lx));
            omega[i] = static_cast<uint8_t>(product[i] ^ ff.mulExp(product[i - 1], lx));
        }
    }
    int32_t omegaDeg = psiDeg;
    while (omegaDeg > 0 && omega[omegaDeg] == 0) --omegaDeg;
    uint8_t syndromes[kRsSmallFieldSize];
    for (int32_t i = 0; i < d; ++i) syndromes[i] = s[i + 1];
    const RsKnownErrata known{gamma, product, psi, psiDeg, omega, omegaDeg, error, marked};
    Steps::known(w, d, known);
    const uint8_t* indices = w.syndromes.coeffs;
    rsDeriveLocator_8u(&w.locator);
    if (rsCorrectSmallField_8u(&w.received, &w.locator, &w.evaluator, indices, psiDeg, syndromes, w.ctx, ff) <= 0) {
        *status = rsRestore(codeword, w.buffer, n, ruxStatusDecodeFailure);
    } else {
        *status = rsStoreCorrected<kPositions>(w.erasures, e, indices, psiDeg, codeword, w.buffer, n, positions,
                                               corrected);
    }
    return true;
}

// The frame of both decoders. With kPositions the entry point reports the errata
// (positions and corrected, checked to be non-null with the other pointers, written only
// on ruxStatusOk); without it both are null and never looked at.
template <typename Steps, bool kPositions = false>
RuxStatus rsDecodeFrame_8u(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                           int32_t* positions, int32_t* corrected,
                           const RuxsRSDecodeContext_8u* ctx, uint8_t* buffer) noexcept {
    RUX_RETURN_IF(codeword == nullptr || ctx == nullptr || buffer == nullptr, ruxStatusNullPointer);
    if constexpr (kPositions) RUX_RETURN_IF(positions == nullptr || corrected == nullptr, ruxStatusNullPointer);
    RUX_CHECK_TAG(ctx, kTagDecoder);
    const int32_t n = ctx->n;
    const int32_t d = n - ctx->k;
    RUX_RETURN_IF(!rsCheckErasures_8u(erasures, erasureCount, n, d), ruxStatusBadArgument);
    // Bytes outside the field would index past its tables.
    RUX_RETURN_IF(!gfAllElements(ctx->field, codeword, n), ruxStatusOutOfRange);

    RsDecodeWork w{};
    w.ctx = ctx;
    w.e = rsErasureCount(erasures, erasureCount);
    w.erasures = (w.e > 0) ? erasures : nullptr;
    w.buffer = buffer;
    const int32_t afterR = rsLayReceived(&w.received, ctx, buffer);
    w.next = rsLayRegion(&w.syndromes, ctx, buffer, afterR, Steps::syndromeCapacity(d, w.e), 0);

    // The kernels this call runs. The syndromes by division read the word in the caller's
    // order, so they are taken before the load reverses a word that lies in the buffer;
    // a codeword found that way needs no product tables. A small field's syndromes need
    // none either and are taken after the load.
    const RsIsa isa = rsKernelIsa();
    const bool small = rsSmallField(ctx->field);
    const bool byDivision = !small && rsSyndromesByDivision(n, d);
    uint8_t rem[kRsMaxLength];
    const bool damaged = !byDivision || rsWordRemainder(isa, codeword, n, ctx->roots, d, ctx->field, rem);
    // A codeword found by the division is handed back before the load, which it does not
    // need (S = 1 all the same), so that the word is never reversed.
    if (!damaged) {
        rsSyndromesOfRemainder_8u(&w.syndromes, nullptr, ctx, d, nullptr);
        if constexpr (kPositions) rsReportErrata(w.erasures, w.e, nullptr, 0, n, positions, corrected);
        return ruxStatusOk;
    }

    // Load R: R[j] = codeword[n - 1 - j], reversed in place when the word is the buffer.
    if (codeword == buffer) {
        rsReverseInPlace(buffer, n);
    } else {
        rsCopyReversed(buffer, codeword, n);
    }
    w.received.degree = n - 1;
    RsFastField fast;
    if (small) {
        rsSyndromesSmallField_8u(&w.syndromes, &w.received, ctx->roots, d);
        if (w.syndromes.degree == 0) return rsAsPassed<kPositions>(w.erasures, w.e, codeword, buffer, n, positions, corrected);
        RuxStatus single;
        if (rsTrySingleError<Steps, kPositions>(w, d, codeword, n, positions, corrected, &single)) return single;
        if (w.e == 0 && d >= 4 &&
            rsTryTwoErrors<Steps, kPositions>(w, d, codeword, n, positions, corrected, &single))
            return single;
        // The tables laid out here serve the erasures' shortcut; for a word it declines they
        // are laid out again below, as for every word.
        if (w.e > 0) {
            rsFastFieldInit(fast, ctx->field, isa);
            w.fast = &fast;
            if (rsTryErasures<Steps, kPositions>(w, d, codeword, n, positions, corrected, &single)) return single;
        }
    }

    // The field's tables laid out for this call, shared by every later stage.
    rsFastFieldInit(fast, ctx->field, isa);
    w.fast = &fast;
    if (byDivision) {
        rsSyndromesOfRemainder_8u(&w.syndromes, rem, ctx, d, &fast);
    } else if (!small) {
        rsSyndromes_8u(&w.syndromes, &w.received, ctx->roots, d, fast);
    }
    if (w.syndromes.degree == 0 && w.syndromes.coeffs[0] == 1)
        return rsAsPassed<kPositions>(w.erasures, w.e, codeword, buffer, n, positions, corrected);
    if (!small) {
        RuxStatus single;
        if (rsTrySingleError<Steps, kPositions>(w, d, codeword, n, positions, corrected, &single)) return single;
    }

    // The syndromes, kept for the correction's final check: S's storage takes the indices.
    uint8_t syndromes[kRsMaxLength];
    for (int32_t i = 1; i <= d; ++i)
        syndromes[i - 1] = i <= w.syndromes.degree ? w.syndromes.coeffs[i] : uint8_t{0};

    if (!Steps::locate(w)) return rsRestore(codeword, buffer, n, ruxStatusDecodeFailure);

    // The indices go into S's storage, which must hold one per degree of the locator.
    if (w.locator.degree > w.syndromes.capacity)
        return rsRestore(codeword, buffer, n, ruxStatusDecodeFailure);
    uint8_t* indices = w.syndromes.coeffs;
    const int32_t found = Steps::roots(w, indices);
    bool accepted = (found == w.locator.degree);
    for (int32_t t = 0; accepted && t < found; ++t) accepted = indices[t] < n;
    if (!accepted) return rsRestore(codeword, buffer, n, ruxStatusDecodeFailure);

    // The syndromes are not all zero here, so the word is not a codeword: a correction that
    // would leave it unchanged (a constant locator without erasures, or only zero error
    // values) has found nothing, and the word is not reported as decoded.
    const int32_t count = Steps::errata(w, found);
    if (count <= 0) return rsRestore(codeword, buffer, n, ruxStatusDecodeFailure);

    rsDeriveLocator_8u(&w.locator);
    if (rsCorrectErrors_8u(&w.received, &w.locator, &w.evaluator, indices, count, syndromes, ctx,
                           fast) <= 0)
        return rsRestore(codeword, buffer, n, ruxStatusDecodeFailure);

    return rsStoreCorrected<kPositions>(w.erasures, w.e, indices, count, codeword, buffer, n, positions, corrected);
}

}  // namespace rux
