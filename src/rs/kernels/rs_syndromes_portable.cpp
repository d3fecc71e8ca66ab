// Syndromes of a received word by division, portable version: the received word's
// remainder modulo the generator g(x) = (x + roots[0]) ... (x + roots[d-1]) vanishes
// exactly when the word is a codeword, and otherwise has the same values at the roots as
// the word itself (g vanishes there). The division costs about an eighth of evaluating
// the word at every root, and the evaluations then run over d coefficients instead of n.
#include "rs/kernels/rs_kernels.h"

namespace rux {

namespace {

// g[0 ... d] = (x + roots[0]) ... (x + roots[d-1]), g[i] the coefficient of x^i.
void generatorFromRoots(uint8_t* g, const uint8_t* roots, int32_t d, const RsFastField& ff) noexcept {
    g[0] = 1;
    for (int32_t deg = 0; deg < d; ++deg) {
        const int32_t lr = ff.log[roots[deg]];
        g[deg + 1] = g[deg];
        for (int32_t j = deg; j >= 1; --j) g[j] = static_cast<uint8_t>(g[j - 1] ^ ff.mulExp(g[j], lr));
        g[0] = ff.mulExp(g[0], lr);
    }
}

}  // namespace

void rsWordSyndromes_portable(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t d,
                              const RsFastField& ff, uint8_t* s) noexcept {
    uint8_t g[256];
    generatorFromRoots(g, roots, d, ff);
    // word mod g = ((first n - d symbols) x^d mod g) + the last d symbols.
    uint8_t rem[256];
    rsRemainder_portable(g, d, ff, word, n - d, rem);
    if (!rsAddWordTail(rem, word + n - d, d, s)) return;
    // The remainder lowest power first, evaluated term by term at each root.
    uint8_t low[256];
    for (int32_t i = 0; i < d; ++i) low[i] = rem[d - 1 - i];
    for (int32_t i = 0; i < d; ++i) s[i] = rsEvaluateTerms(low, d - 1, roots[i], ff);
}

}  // namespace rux
