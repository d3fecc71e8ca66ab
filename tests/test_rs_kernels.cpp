// Differential tests of the Reed-Solomon kernels: every kernel table (rs_kernel_set.h)
// against the portable version on random inputs over every field size, and the portable
// version against plain bit-serial arithmetic (reftest::refMul). The tables are those of
// the instruction sets that this machine supports (one the CPU lacks is skipped, the
// reason printed) and the kernel bodies over the emulated lanes of 16, 32 and 64 lanes,
// which run everywhere, so every body's logic is checked at every width on every machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "rs/kernels/rs_kernel_set.h"
#include "support/kernel_versions.h"
#include "support/ref_field.h"

namespace {

using reftest::refMul;
using rux::RsFastField;

// Irreducible field polynomials for m = 2 ... 8, primitive ones and, where they exist,
// ones whose root x is not primitive (0x1F, 0x49, 0x11B), so that alpha is not 2.
struct FieldCase {
    int m;
    int poly;
};
const FieldCase kFields[] = {{2, 0x7},  {3, 0xB},  {3, 0xD},  {4, 0x13},  {4, 0x1F},
                             {5, 0x25}, {5, 0x3D}, {6, 0x43}, {6, 0x49},  {7, 0x89},
                             {7, 0x83}, {8, 0x11D}, {8, 0x11B}, {8, 0x12B}};

// A reference field context and its per-call fast tables.
struct TestField {
    explicit TestField(const FieldCase& c) : ref(c.poly, c.m) { rux::rsFastFieldInit(ff, ref.ctx(), rux::RsIsa::Portable); }
    reftest::RefField ref;
    RsFastField ff;
    int m() const { return ref.m(); }
    int q1() const { return ref.q() - 1; }
    uint8_t mul(uint8_t a, uint8_t b) const { return refMul(a, b, ref.poly(), ref.m()); }
    uint8_t pow(uint8_t a, int e) const {
        uint8_t r = 1;
        for (int i = 0; i < e; ++i) r = mul(r, a);
        return r;
    }
    uint8_t alpha() const { return ref.ctx()->primitive; }
};


// The syndromes in two steps: the word's remainder modulo the generator, then, when it is
// not zero, its values at the roots.
struct SyndromesFn {
    decltype(&rux::rsWordRemainder_portable) remainder;
    decltype(&rux::rsRemainderSyndromes_portable) evaluate;
};
constexpr SyndromesFn kPortableSyndromes{rux::rsWordRemainder_portable, rux::rsRemainderSyndromes_portable};

using Bytes = std::vector<uint8_t>;


// Uniform in 0 ... bound - 1.
int below(std::mt19937& rng, int bound) { return static_cast<int>(rng() % static_cast<unsigned>(bound)); }

Bytes randomElements(std::mt19937& rng, int count, int q, bool nonzero = false) {
    Bytes v(static_cast<size_t>(count));
    for (auto& b : v) b = static_cast<uint8_t>(nonzero ? 1 + below(rng, q - 1) : below(rng, q));
    return v;
}

// rem = (head x^d) mod g by schoolbook long division with bit-serial products; g monic of
// degree d, g[i] the coefficient of x^i; head and rem highest power first.
Bytes refRemainder(const TestField& f, const Bytes& g, const Bytes& head) {
    const int d = static_cast<int>(g.size()) - 1;
    Bytes w = head;
    w.resize(head.size() + static_cast<size_t>(d), 0);
    for (size_t t = 0; t < head.size(); ++t) {
        const uint8_t fb = w[t];
        for (int i = 1; i <= d; ++i) w[t + static_cast<size_t>(i)] ^= f.mul(fb, g[static_cast<size_t>(d - i)]);
    }
    return Bytes(w.end() - d, w.end());
}

// Horner's rule with bit-serial products, c[0] the coefficient of the highest power.
uint8_t refEvalHighFirst(const TestField& f, const Bytes& c, uint8_t x) {
    uint8_t v = 0;
    for (uint8_t b : c) v = static_cast<uint8_t>(f.mul(v, x) ^ b);
    return v;
}
uint8_t refEvalLowFirst(const TestField& f, const uint8_t* c, int degree, uint8_t x) {
    uint8_t v = 0;
    for (int i = degree; i >= 0; --i) v = static_cast<uint8_t>(f.mul(v, x) ^ c[i]);
    return v;
}

// (x + r_0) ... (x + r_{d-1}), lowest power first.
Bytes refGenerator(const TestField& f, const Bytes& roots) {
    Bytes g{1};
    for (uint8_t r : roots) {
        Bytes next(g.size() + 1, 0);
        for (size_t i = 0; i < g.size(); ++i) {
            next[i + 1] ^= g[i];
            next[i] ^= f.mul(g[i], r);
        }
        g = next;
    }
    return g;
}

// Output arrays end in guard bytes that no kernel may touch.
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 16;

Bytes guarded(size_t n) { return Bytes(n + kGuardBytes, kGuard); }
void expectGuards(const Bytes& v, size_t n, const std::string& where) {
    for (size_t i = n; i < v.size(); ++i) ASSERT_EQ(v[i], kGuard) << where << " wrote past its output";
}

// s[0 ... d-1] of the word by the two steps of k, guard bytes after them; the remainder
// step's answer (not a codeword) must agree with the syndromes.
template <typename Field>
Bytes syndromesBy(const SyndromesFn& k, const Field& f, const Bytes& word, const Bytes& roots, int d) {
    const int n = static_cast<int>(word.size());
    Bytes rem = guarded(static_cast<size_t>(d));
    Bytes s = guarded(static_cast<size_t>(d));
    const bool damaged = k.remainder(word.data(), n, roots.data(), d, f.ref.ctx(), rem.data());
    expectGuards(rem, static_cast<size_t>(d), "remainder");
    if (damaged) {
        k.evaluate(rem.data(), d, roots.data(), f.ff, s.data());
    } else {
        for (int i = 0; i < d; ++i) s[static_cast<size_t>(i)] = 0;
    }
    bool any = false;
    for (int i = 0; i < d; ++i) any = any || s[static_cast<size_t>(i)] != 0;
    EXPECT_EQ(damaged, any) << "remainder step and syndromes disagree";
    return s;
}

// prod (1 + alpha^e x) over the exponents e, lowest power first: a locator whose roots are
// the inverses alpha^-e.
Bytes splitLocator(const TestField& f, const std::vector<int>& exps) {
    Bytes lam{1};
    for (int e : exps) {
        const uint8_t x = f.pow(f.alpha(), e);
        Bytes next(lam.size() + 1, 0);
        for (size_t k = 0; k < lam.size(); ++k) {
            next[k] ^= lam[k];
            next[k + 1] ^= f.mul(lam[k], x);
        }
        lam = next;
    }
    return lam;
}

// The locators of one degree the root search is tried on: random ones (few roots, often
// none), one with a zero constant term, the single top term (no non-zero root), and split
// ones: every root found, the first and last points among them.
std::vector<Bytes> searchLocators(const TestField& f, std::mt19937& rng, int degree) {
    const int q = f.q1() + 1;
    std::vector<Bytes> out;
    for (int trial = 0; trial < 3; ++trial) {
        Bytes lam = randomElements(rng, degree + 1, q);
        lam[static_cast<size_t>(degree)] = static_cast<uint8_t>(1 + below(rng, f.q1()));
        if (trial == 1) lam[0] = 0;
        out.push_back(lam);
    }
    Bytes top(static_cast<size_t>(degree) + 1, 0);
    top[static_cast<size_t>(degree)] = static_cast<uint8_t>(1 + below(rng, f.q1()));
    out.push_back(top);
    // Distinct exponents in random order, and the same with 0 and q - 2 first: the roots
    // alpha^(q-1) = 1 and alpha^1, the last and the first point searched.
    std::vector<int> exps(static_cast<size_t>(f.q1()));
    for (int i = 0; i < f.q1(); ++i) exps[static_cast<size_t>(i)] = i;
    std::shuffle(exps.begin(), exps.end(), rng);
    out.push_back(splitLocator(f, std::vector<int>(exps.begin(), exps.begin() + degree)));
    std::stable_partition(exps.begin(), exps.end(), [&](int e) { return e == 0 || e == f.q1() - 1; });
    out.push_back(splitLocator(f, std::vector<int>(exps.begin(), exps.begin() + degree)));
    return out;
}

// A formal derivative of degree at most dDeg: random even coefficients, zero odd ones.
Bytes randomDerivative(std::mt19937& rng, int dDeg, int q) {
    Bytes d = randomElements(rng, dDeg + 1, q);
    for (size_t i = 1; i < d.size(); i += 2) d[i] = 0;
    return d;
}

// Syndrome polynomials for the key equation with n - k = d: S(0) = 1 as the decoders
// have it, dense (quotients of degree 1), shorter than d (a first quotient of higher
// degree), sparse (long quotients later on), one term above the constant, and the
// constant 1.
std::vector<Bytes> euclidSyndromes(std::mt19937& rng, int d, int q) {
    std::vector<Bytes> out;
    Bytes dense = randomElements(rng, d + 1, q);
    dense[0] = 1;
    dense[static_cast<size_t>(d)] = static_cast<uint8_t>(1 + below(rng, q - 1));
    out.push_back(dense);
    Bytes shorter(dense.begin(), dense.begin() + 1 + below(rng, d));
    shorter.back() = static_cast<uint8_t>(1 + below(rng, q - 1));
    if (shorter.size() == 1) shorter[0] = 1;
    out.push_back(shorter);
    Bytes sparse(static_cast<size_t>(d + 1), 0);
    sparse[0] = 1;
    for (size_t i = 1; i < sparse.size(); ++i)
        if (below(rng, 4) == 0) sparse[i] = static_cast<uint8_t>(1 + below(rng, q - 1));
    sparse[static_cast<size_t>(d)] = static_cast<uint8_t>(1 + below(rng, q - 1));
    out.push_back(sparse);
    // 1 + c x^d: every discrepancy but the last 0, the locator's degree reached at once.
    Bytes last(static_cast<size_t>(d + 1), 0);
    last[0] = 1;
    last[static_cast<size_t>(d)] = static_cast<uint8_t>(1 + below(rng, q - 1));
    out.push_back(last);
    out.push_back(Bytes{1});
    return out;
}

// The syndromes s_j = sum of Y X^j (j = 1 ... d) of nu random errors, nu = 1 ... d / 2
// (places may repeat): a register of length nu generates them, so that Massey's synthesis
// from an erasure locator of degree e finds the locator at step 2 nu + e, before the last
// step when 2 nu + e < d, and every later discrepancy is 0. Stored up to the last non-zero.
Bytes errorSyndromes(const TestField& f, std::mt19937& rng, int d) {
    Bytes s(static_cast<size_t>(d + 1), 0);
    s[0] = 1;
    const int nu = 1 + below(rng, std::max(1, d / 2));
    for (int i = 0; i < nu; ++i) {
        const uint8_t x = f.pow(f.alpha(), below(rng, f.q1()));
        uint8_t term = static_cast<uint8_t>(1 + below(rng, f.q1()));
        for (int j = 1; j <= d; ++j) {
            term = f.mul(term, x);
            s[static_cast<size_t>(j)] ^= term;
        }
    }
    while (s.size() > 1 && s.back() == 0) s.pop_back();
    return s;
}

// Euclid's outputs: the locator, the evaluator and their degrees.
struct EuclidOut {
    Bytes lambda, omega;
    int lambdaDeg = 0, omegaDeg = 0;
};
template <typename Fn>
EuclidOut euclidBy(Fn fn, const TestField& f, const Bytes& s, int d, int delta) {
    EuclidOut o;
    o.lambda = guarded(static_cast<size_t>(d + 1));
    o.omega = guarded(static_cast<size_t>(d + 1));
    o.lambdaDeg = fn(s.data(), static_cast<int>(s.size()) - 1, d, delta, f.ff, o.lambda.data(), o.omega.data(), &o.omegaDeg);
    return o;
}

// The first coefficient p <= d where Lambda S mod x^(d+1) differs from Omega (0 above its
// degree), by bit-serial products; -1 when they agree.
int keyEquationMismatch(const TestField& f, const Bytes& lambda, int lambdaDeg, const Bytes& s, const Bytes& omega,
                        int omegaDeg, int d) {
    const int sDeg = static_cast<int>(s.size()) - 1;
    for (int p = 0; p <= d; ++p) {
        uint8_t v = 0;
        for (int i = 0; i <= lambdaDeg && i <= p; ++i)
            if (p - i <= sDeg) v ^= f.mul(lambda[static_cast<size_t>(i)], s[static_cast<size_t>(p - i)]);
        if (v != (p <= omegaDeg ? omega[static_cast<size_t>(p)] : uint8_t{0})) return p;
    }
    return -1;
}

// Massey's outputs: the locator, the evaluator, their degrees and whether Lambda changed.
struct MasseyOut {
    Bytes lambda, omega;
    int lambdaDeg = 0, omegaDeg = 0;
    bool changed = false;
};
// The synthesis from the erasure locator of `gamma` (its degree e) over s.
template <typename Fn>
MasseyOut masseyBy(Fn fn, const TestField& f, const Bytes& s, int d, const Bytes& gamma) {
    MasseyOut o;
    o.lambda = guarded(static_cast<size_t>(d + 1));
    std::copy(gamma.begin(), gamma.end(), o.lambda.begin());
    o.omega = guarded(static_cast<size_t>(d + 1));
    o.lambdaDeg = static_cast<int>(gamma.size()) - 1;
    o.changed = fn(s.data(), static_cast<int>(s.size()) - 1, d, o.lambda.data(), &o.lambdaDeg, o.omega.data(), &o.omegaDeg, f.ff);
    return o;
}

// An erasure locator of degree e: the product of 1 + X x over e random X (repeats allowed).
Bytes randomErasureLocator(const TestField& f, std::mt19937& rng, int e) {
    Bytes g{1};
    for (int i = 0; i < e; ++i) {
        const uint8_t x = f.pow(f.alpha(), below(rng, f.q1()));
        Bytes next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j] ^= g[j];
            next[j + 1] ^= f.mul(g[j], x);
        }
        g = next;
    }
    return g;
}

// out = (p g) mod x^(limit+1) by bit-serial products, up to min(deg p + deg g, limit).
Bytes refMulLow(const TestField& f, const Bytes& p, const Bytes& g, int limit) {
    const int top = std::min(static_cast<int>(p.size() + g.size()) - 2, limit);
    Bytes out(static_cast<size_t>(top + 1), 0);
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = 0; j < g.size(); ++j)
            if (static_cast<int>(i + j) <= top) out[i + j] ^= f.mul(p[i], g[j]);
    return out;
}

// The product by fn, guard bytes after it; in place (out = p) when asked.
template <typename Fn>
Bytes mulLowBy(Fn fn, const TestField& f, const Bytes& p, const Bytes& g, int limit, bool inPlace) {
    Bytes out = guarded(static_cast<size_t>(std::max(limit + 1, static_cast<int>(p.size()))));
    if (inPlace) std::copy(p.begin(), p.end(), out.begin());
    fn(inPlace ? out.data() : p.data(), static_cast<int>(p.size()) - 1, g.data(), static_cast<int>(g.size()) - 1, limit,
       f.ff, out.data());
    return out;
}

// ---------------------------------------------------------------------------------------
// Portable versions against the bit-serial reference
// ---------------------------------------------------------------------------------------

TEST(RsKernelsPortable, RemainderAndSyndromesMatchBitSerialArithmetic) {
    std::mt19937 rng(1);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        const int q = f.q1() + 1;
        for (int d = 1; d < f.q1() && d <= 40; d += (d < 6 ? 1 : 7)) {
            for (int trial = 0; trial < 6; ++trial) {
                const int n = d + 1 + static_cast<int>(below(rng, f.q1() - d));
                const Bytes roots = randomElements(rng, d, q, true);
                const Bytes g = refGenerator(f, roots);
                const Bytes word = randomElements(rng, n, q);
                const Bytes head(word.begin(), word.end() - d);

                Bytes rem = guarded(static_cast<size_t>(d));
                rux::rsRemainder_portable(g.data(), d, f.ff.poly, head.data(), n - d, rem.data());
                expectGuards(rem, static_cast<size_t>(d), "remainder");
                EXPECT_EQ(Bytes(rem.begin(), rem.begin() + d), refRemainder(f, g, head))
                    << "m=" << f.m() << " d=" << d << " n=" << n;

                const Bytes s = syndromesBy(kPortableSyndromes, f, word, roots, d);
                expectGuards(s, static_cast<size_t>(d), "syndromes");
                for (int i = 0; i < d; ++i)
                    ASSERT_EQ(s[static_cast<size_t>(i)], refEvalHighFirst(f, word, roots[static_cast<size_t>(i)]))
                        << "m=" << f.m() << " d=" << d << " n=" << n << " root " << i;
            }
        }
    }
}

TEST(RsKernelsPortable, MulLowMatchesBitSerialProducts) {
    std::mt19937 rng(6);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        const int q = f.q1() + 1;
        for (int limit : {0, 1, 7, 31, 32, 33, 60}) {
            for (int trial = 0; trial < 8; ++trial) {
                const Bytes p = randomElements(rng, 1 + below(rng, limit + 2), q);
                const Bytes g = randomElements(rng, 1 + below(rng, limit + 2), q);
                const Bytes want = refMulLow(f, p, g, limit);
                for (bool inPlace : {false, true}) {
                    const Bytes got = mulLowBy(rux::rsMulLow_portable, f, p, g, limit, inPlace);
                    ASSERT_EQ(Bytes(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(want.size())), want)
                        << "m=" << f.m() << " limit=" << limit << " in place " << inPlace;
                    if (!inPlace) expectGuards(got, want.size(), "product");
                }
            }
        }
    }
}

TEST(RsKernelsPortable, MasseySolvesTheKeyEquation) {
    // Lambda(0) = 1 and Lambda S = Omega mod x^(d+1), by bit-serial products (Lambda
    // generates s_(L+1) ... s_d, so Omega needs no more); Lambda is written up to its degree only,
    // Omega up to min(deg Lambda + deg S, d); an unchanged Lambda is the erasure locator.
    std::mt19937 rng(5);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        const int q = f.q1() + 1;
        for (int d = 1; d <= 40; d += (d < 10 ? 1 : 5)) {
            for (int e = 0; e <= d; e += 1 + d / 6) {
                const Bytes gamma = randomErasureLocator(f, rng, e);
                for (const Bytes& s : euclidSyndromes(rng, d, q)) {
                    const MasseyOut o = masseyBy(rux::rsMassey_portable, f, s, d, gamma);
                    const std::string where = "m=" + std::to_string(f.m()) + " d=" + std::to_string(d) +
                                              " e=" + std::to_string(e) + " deg S=" + std::to_string(s.size() - 1);
                    const int sDeg = static_cast<int>(s.size()) - 1;
                    const int top = std::min(o.lambdaDeg + sDeg, d);
                    ASSERT_EQ(o.lambda[0], 1) << where;
                    ASSERT_NE(o.lambda[static_cast<size_t>(o.lambdaDeg)], 0) << where;
                    expectGuards(o.lambda, static_cast<size_t>(std::max(o.lambdaDeg, e) + 1), where);
                    expectGuards(o.omega, static_cast<size_t>(top + 1), where);
                    if (!o.changed) {
                        ASSERT_EQ(Bytes(o.lambda.begin(), o.lambda.begin() + e + 1), gamma) << where;
                    }
                    ASSERT_EQ(keyEquationMismatch(f, o.lambda, o.lambdaDeg, s, o.omega, o.omegaDeg, d), -1) << where;
                }
            }
        }
    }
}

TEST(RsKernelsPortable, EuclidSolvesTheKeyEquation) {
    // Lambda S = Omega mod x^(d+1) with deg Omega <= delta and deg Lambda <= d - delta, by
    // bit-serial products; each output written up to its degree only.
    std::mt19937 rng(4);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        const int q = f.q1() + 1;
        for (int d = 1; d <= 40; d += (d < 10 ? 1 : 5)) {
            for (int e = 0; e <= d; e += 1 + d / 6) {
                const int delta = (e + d) / 2;
                for (const Bytes& s : euclidSyndromes(rng, d, q)) {
                    const EuclidOut o = euclidBy(rux::rsEuclid_portable, f, s, d, delta);
                    const std::string where = "m=" + std::to_string(f.m()) + " d=" + std::to_string(d) +
                                              " delta=" + std::to_string(delta) + " deg S=" + std::to_string(s.size() - 1);
                    ASSERT_LE(o.omegaDeg, delta) << where;
                    ASSERT_LE(o.lambdaDeg, d - delta) << where;
                    expectGuards(o.lambda, static_cast<size_t>(o.lambdaDeg + 1), where);
                    expectGuards(o.omega, static_cast<size_t>(o.omegaDeg + 1), where);
                    ASSERT_NE(o.lambda[static_cast<size_t>(o.lambdaDeg)], 0) << where;
                    ASSERT_EQ(keyEquationMismatch(f, o.lambda, o.lambdaDeg, s, o.omega, o.omegaDeg, d), -1) << where;
                }
            }
        }
    }
}

TEST(RsKernelsPortable, RootSearchMatchesBitSerialEvaluationAtEveryPoint) {
    std::mt19937 rng(2);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        for (int degree = 1; degree < f.q1() && degree <= 70; degree += 1 + degree / 4) {
            for (const Bytes& lam : searchLocators(f, rng, degree)) {
                // The locator at alpha^1, alpha^2, ... in that order, up to `degree` roots.
                std::vector<int> want;
                for (int j = 1; j <= f.q1() && static_cast<int>(want.size()) < degree; ++j)
                    if (refEvalLowFirst(f, lam.data(), degree, f.pow(f.alpha(), j)) == 0) want.push_back(f.q1() - j);
                Bytes idx = guarded(static_cast<size_t>(degree));
                const int found = rux::rsRootSearch_portable(lam.data(), degree, f.ff, idx.data());
                ASSERT_EQ(found, static_cast<int>(want.size())) << "m=" << f.m() << " degree=" << degree;
                expectGuards(idx, static_cast<size_t>(found), "root search");
                for (int i = 0; i < found; ++i)
                    EXPECT_EQ(idx[static_cast<size_t>(i)], want[static_cast<size_t>(i)]) << "m=" << f.m() << " degree=" << degree;
            }
        }
    }
}

TEST(RsKernelsPortable, ErrorValuesMatchForneyWithBitSerialArithmetic) {
    std::mt19937 rng(3);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        const int q = f.q1() + 1;
        for (int trial = 0; trial < 20; ++trial) {
            const int dDeg = below(rng, 20), oDeg = below(rng, 20);
            const Bytes dc = randomDerivative(rng, dDeg, q), oc = randomElements(rng, oDeg + 1, q);
            const int count = 1 + below(rng, 40);
            const Bytes idx = randomElements(rng, count, f.q1());
            const int c = static_cast<int>(below(rng, f.q1()));
            Bytes values = guarded(static_cast<size_t>(count));
            const int status = rux::rsErrorValues_portable(dc.data(), dDeg, oc.data(), oDeg, idx.data(),
                                                           count, c, f.ff, values.data());
            // Values up to the first index where the derivative vanishes, nothing after it.
            int written = count;
            for (int t = 0; t < count; ++t) {
                const uint8_t xInv = f.pow(f.alpha(), f.q1() - idx[static_cast<size_t>(t)]);
                const uint8_t delta = refEvalLowFirst(f, dc.data(), dDeg, xInv);
                if (delta == 0) {
                    written = t;
                    break;
                }
                const uint8_t factor = f.pow(f.alpha(), (idx[static_cast<size_t>(t)] * c) % f.q1());
                const uint8_t num = f.mul(factor, refEvalLowFirst(f, oc.data(), oDeg, xInv));
                // num / delta: the element e with e * delta = num.
                uint8_t e = 0;
                while (f.mul(e, delta) != num) ++e;
                ASSERT_EQ(values[static_cast<size_t>(t)], e) << "m=" << f.m() << " index " << t;
            }
            EXPECT_EQ(status, written < count ? -1 : 0);
            expectGuards(values, static_cast<size_t>(written), "error values");
        }
    }
}

// ---------------------------------------------------------------------------------------
// Every kernel table against the portable versions
// ---------------------------------------------------------------------------------------

using reftest::KernelVersion;

class RsKernelTable : public ::testing::TestWithParam<KernelVersion> {
protected:
    void SetUp() override {
        const std::string missing = reftest::kernelVersionMissing(GetParam());
        if (!missing.empty()) GTEST_SKIP() << GetParam().isa << " kernels skipped: this machine lacks " << missing;
    }
};

TEST_P(RsKernelTable, RemainderMatchesPortable) {
    const auto& v = GetParam();
    std::mt19937 rng(10);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        const int q = f.q1() + 1;
        // Every divisor degree the SIMD versions take (up to 32), every dividend length
        // modulo 4 near the ends.
        for (int d = 1; d <= 32 && d < f.q1(); ++d) {
            for (int count : {1, 2, 3, 4, 5, 6, 7, f.q1() - d - 1, f.q1() - d, 250 - d}) {
                if (count < 1 || count > f.q1() - d) continue;
                Bytes g = randomElements(rng, d + 1, q);
                g[static_cast<size_t>(d)] = 1;
                const Bytes head = randomElements(rng, count, q);
                Bytes want = guarded(static_cast<size_t>(d)), got = guarded(static_cast<size_t>(d));
                rux::rsRemainder_portable(g.data(), d, f.ff.poly, head.data(), count, want.data());
                v.k->remainder(g.data(), d, f.ff.poly, head.data(), count, got.data());
                ASSERT_EQ(got, want) << v.isa << " m=" << f.m() << " d=" << d << " count=" << count;
            }
        }
    }
}

TEST_P(RsKernelTable, SyndromesMatchPortableOnCodewordsAndDamagedWords) {
    const auto& v = GetParam();
    const SyndromesFn simd{v.k->wordRemainder, v.k->remainderSyndromes};
    std::mt19937 rng(11);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        const int q = f.q1() + 1;
        for (int d = 1; d <= 32 && d < f.q1(); ++d) {
            for (int trial = 0; trial < 4; ++trial) {
                // Full-length and shortened codes with consecutive roots r alpha^i.
                const int n = trial == 0 ? f.q1() : d + 1 + static_cast<int>(below(rng, f.q1() - d));
                const uint8_t r = static_cast<uint8_t>(1 + below(rng, f.q1()));
                Bytes roots(static_cast<size_t>(d));
                for (int i = 0; i < d; ++i) roots[static_cast<size_t>(i)] = f.mul(r, f.pow(f.alpha(), i));
                // A codeword (all syndromes zero), then the same word with errors beyond
                // the code's capacity too.
                const Bytes head = randomElements(rng, n - d, q);
                Bytes word = head;
                const Bytes rem = refRemainder(f, refGenerator(f, roots), head);
                word.insert(word.end(), rem.begin(), rem.end());
                for (int errors : {0, 1, d / 2 + 1, d + 3}) {
                    Bytes damaged = word;
                    for (int e = 0; e < errors; ++e) damaged[static_cast<size_t>(below(rng, n))] ^= static_cast<uint8_t>(1 + below(rng, f.q1()));
                    const Bytes want = syndromesBy(kPortableSyndromes, f, damaged, roots, d);
                    const Bytes got = syndromesBy(simd, f, damaged, roots, d);
                    ASSERT_EQ(got, want) << v.isa << " m=" << f.m() << " n=" << n << " d=" << d << " errors=" << errors;
                    if (errors == 0) {
                        for (int i = 0; i < d; ++i) {
                            ASSERT_EQ(want[static_cast<size_t>(i)], 0) << "codeword syndrome " << i;
                        }
                    }
                }
            }
        }
    }
}

TEST_P(RsKernelTable, RootSearchMatchesPortable) {
    const auto& v = GetParam();
    std::mt19937 rng(12);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        // Every small degree, then degrees across the passes of 64 terms up to the largest.
        std::vector<int> degrees;
        for (int degree = 1; degree < f.q1(); degree += (degree < 40 ? 1 : 13)) degrees.push_back(degree);
        for (int degree : {63, 64, 65, 127, 128, 129, f.q1() - 1})
            if (degree >= 1 && degree < f.q1()) degrees.push_back(degree);
        for (int degree : degrees) {
            for (const Bytes& lam : searchLocators(f, rng, degree)) {
                Bytes want = guarded(static_cast<size_t>(degree)), got = guarded(static_cast<size_t>(degree));
                const int nw = rux::rsRootSearch_portable(lam.data(), degree, f.ff, want.data());
                const int ng = v.k->rootSearch(lam.data(), degree, f.ff, got.data());
                ASSERT_EQ(ng, nw) << v.isa << " m=" << f.m() << " degree=" << degree;
                ASSERT_EQ(got, want) << v.isa << " m=" << f.m() << " degree=" << degree;
            }
        }
    }
}

TEST_P(RsKernelTable, ErrorValuesMatchPortable) {
    const auto& v = GetParam();
    std::mt19937 rng(13);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        const int q = f.q1() + 1;
        // Counts on both sides of one and several passes of 16 and 32 lanes; degrees up
        // to those of the largest codes.
        for (int count : {1, 2, 7, 8, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 80, 255}) {
            for (int trial = 0; trial < 6; ++trial) {
                const int dDeg = trial == 0 ? 0 : below(rng, trial < 4 ? 34 : 254);
                const int oDeg = trial == 1 ? 0 : below(rng, trial < 4 ? 34 : 255);
                const Bytes dc = randomDerivative(rng, dDeg, q), oc = randomElements(rng, oDeg + 1, q);
                const Bytes idx = randomElements(rng, count, f.q1());
                const int c = static_cast<int>(below(rng, f.q1()));
                Bytes want = guarded(static_cast<size_t>(count)), got = guarded(static_cast<size_t>(count));
                const int sw = rux::rsErrorValues_portable(dc.data(), dDeg, oc.data(), oDeg, idx.data(), count, c, f.ff, want.data());
                const int sg = v.k->errorValues(dc.data(), dDeg, oc.data(), oDeg, idx.data(), count, c, f.ff, got.data());
                ASSERT_EQ(sg, sw) << v.isa << " m=" << f.m() << " count=" << count << " trial " << trial;
                // The same values, also the ones written before a vanishing derivative.
                ASSERT_EQ(got, want) << v.isa << " m=" << f.m() << " count=" << count << " trial " << trial;
            }
        }
    }
}

TEST_P(RsKernelTable, MulLowMatchesPortable) {
    const auto& v = GetParam();
    std::mt19937 rng(16);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        const int q = f.q1() + 1;
        // Every limit the SIMD versions take, factors of every degree up to it and past it.
        for (int limit = 0; limit <= 32; ++limit) {
            for (int trial = 0; trial < 6; ++trial) {
                const Bytes p = randomElements(rng, 1 + below(rng, limit + 2), q);
                const Bytes g = randomElements(rng, 1 + below(rng, limit + 2), q);
                for (bool inPlace : {false, true}) {
                    const Bytes want = mulLowBy(rux::rsMulLow_portable, f, p, g, limit, inPlace);
                    const Bytes got = mulLowBy(v.k->mulLow, f, p, g, limit, inPlace);
                    ASSERT_EQ(got, want) << v.isa << " m=" << f.m() << " limit=" << limit << " in place " << inPlace;
                }
            }
        }
    }
}

TEST_P(RsKernelTable, MasseyMatchesPortable) {
    const auto& v = GetParam();
    std::mt19937 rng(15);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        const int q = f.q1() + 1;
        // Every n - k the SIMD versions take, every number of erasures.
        for (int d = 1; d <= 32; ++d) {
            for (int e = 0; e <= d; ++e) {
                const Bytes gamma = randomErasureLocator(f, rng, e);
                std::vector<Bytes> syndromes = euclidSyndromes(rng, d, q);
                for (int t = 0; t < 3; ++t) syndromes.push_back(errorSyndromes(f, rng, d));
                for (const Bytes& s : syndromes) {
                    const MasseyOut want = masseyBy(rux::rsMassey_portable, f, s, d, gamma);
                    const MasseyOut got = masseyBy(v.k->massey, f, s, d, gamma);
                    const std::string where = std::string(v.isa) + " m=" + std::to_string(f.m()) + " d=" + std::to_string(d) +
                                              " e=" + std::to_string(e) + " deg S=" + std::to_string(s.size() - 1);
                    ASSERT_EQ(got.changed, want.changed) << where;
                    ASSERT_EQ(got.lambdaDeg, want.lambdaDeg) << where;
                    ASSERT_EQ(got.omegaDeg, want.omegaDeg) << where;
                    ASSERT_EQ(got.lambda, want.lambda) << where;
                    ASSERT_EQ(got.omega, want.omega) << where;
                }
            }
        }
    }
}

TEST_P(RsKernelTable, EuclidMatchesPortable) {
    const auto& v = GetParam();
    std::mt19937 rng(14);
    for (const FieldCase& fc : kFields) {
        const TestField f(fc);
        const int q = f.q1() + 1;
        // Every n - k the SIMD versions take, every delta the decoder uses.
        for (int d = 1; d <= 32; ++d) {
            for (int e = 0; e <= d; ++e) {
                const int delta = (e + d) / 2;
                for (const Bytes& s : euclidSyndromes(rng, d, q)) {
                    const EuclidOut want = euclidBy(rux::rsEuclid_portable, f, s, d, delta);
                    const EuclidOut got = euclidBy(v.k->euclid, f, s, d, delta);
                    const std::string where = std::string(v.isa) + " m=" + std::to_string(f.m()) + " d=" + std::to_string(d) +
                                              " delta=" + std::to_string(delta) + " deg S=" + std::to_string(s.size() - 1);
                    ASSERT_EQ(got.lambdaDeg, want.lambdaDeg) << where;
                    ASSERT_EQ(got.omegaDeg, want.omegaDeg) << where;
                    ASSERT_EQ(got.lambda, want.lambda) << where;
                    ASSERT_EQ(got.omega, want.omega) << where;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Isa, RsKernelTable, ::testing::ValuesIn(reftest::kKernelVersions),
                         [](const ::testing::TestParamInfo<KernelVersion>& p) { return std::string(p.param.isa); });

}  // namespace
