// Syndrome kernels, portable version. The received word's remainder modulo the generator
// g(x) = (x + roots[0]) ... (x + roots[d-1]) vanishes exactly when the word is a codeword,
// and otherwise has the same values at the roots as the word itself (g vanishes there).
// The division costs about an eighth of evaluating the word at every root, and the
// evaluations then run over d coefficients instead of n; a codeword needs no evaluation,
// nor the call's product tables.
#include "rs/kernels/rs_kernels.h"

namespace rux {

void rsGeneratorOfRoots(const uint8_t* roots, int32_t d, const RuxsGFContext_8u* f, uint8_t* g) noexcept {
    // With the field context's tables: each root's logarithm is looked up once.
    const int32_t q1 = f->q - 1;
    const uint8_t* logT = f->logTable;
    const uint8_t* expT = f->expTable;
    auto times = [=](uint8_t a, int32_t lr) noexcept -> uint8_t {
        if (a == 0) return 0;
        const int32_t e = logT[a] + lr;
        return expT[e >= q1 ? e - q1 : e];
    };
    g[0] = 1;
    for (int32_t deg = 0; deg < d; ++deg) {
        const int32_t lr = logT[roots[deg]];
        g[deg + 1] = g[deg];
        for (int32_t j = deg; j >= 1; --j) g[j] = static_cast<uint8_t>(g[j - 1] ^ times(g[j], lr));
        g[0] = times(g[0], lr);
    }
}

bool rsWordRemainder_portable(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t d,
                              const RuxsGFContext_8u* f, uint8_t* rem) noexcept {
    uint8_t g[256];
    rsGeneratorOfRoots(roots, d, f, g);
    // word mod g = ((first n - d symbols) x^d mod g) + the last d symbols.
    rsRemainder_portable(g, d, rsFieldPoly(f), word, n - d, rem);
    uint8_t any = 0;
    for (int32_t i = 0; i < d; ++i) {
        rem[i] = static_cast<uint8_t>(rem[i] ^ word[n - d + i]);
        any = static_cast<uint8_t>(any | rem[i]);
    }
    return any != 0;
}

void rsRemainderSyndromes_portable(const uint8_t* rem, int32_t d, const uint8_t* roots,
                                   const RsFastField& ff, uint8_t* s) noexcept {
    // The remainder lowest power first, evaluated term by term at each root.
    uint8_t low[256];
    for (int32_t i = 0; i < d; ++i) low[i] = rem[d - 1 - i];
    for (int32_t i = 0; i < d; ++i) s[i] = rsEvaluateTerms(low, d - 1, roots[i], ff);
}

}  // namespace rux
