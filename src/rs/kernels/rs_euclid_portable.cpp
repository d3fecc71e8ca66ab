// Euclid's algorithm for the key equation, portable version: every product in the
// logarithm domain of the call's tables, the logarithms of each divisor and of each
// auxiliary that serves as a factor taken once, when it is formed.
#include "rs/kernels/rs_kernels.h"

namespace rux {

namespace {

// A polynomial in local storage: coefficients c[0 ... deg], c[i] of x^i.
struct EuclidPoly {
    uint8_t* c;
    int32_t deg;
};

int32_t lowered(const uint8_t* c, int32_t d) noexcept {
    while (d > 0 && c[d] == 0) --d;
    return d;
}

// Logarithms (the call's tables, the zero mark for 0) of c[0 ... degree] into lg.
void logsOf(uint16_t* lg, const uint8_t* c, int32_t degree, const RsFastField& ff) noexcept {
    for (int32_t i = 0; i <= degree; ++i) lg[i] = ff.log[c[i]];
}

// One division step: the remainder of a by b (deg a > deg b >= 1, b normalised, lb its
// coefficients' logarithms) is formed in rem, the quotient in q, and the remainder's
// logarithms in lr for the step in which it divides. A quotient of degree 1, the common
// case, is found first and the remainder then in one pass, rem[i] = a[i] + q1 b[i-1] +
// q0 b[i]: the same values as the shift register of deg b coefficients, which serves the
// longer quotients.
void divideStep(const EuclidPoly& a, const EuclidPoly& b, const uint16_t* lb, EuclidPoly& rem,
                uint16_t* lr, uint8_t* q, const RsFastField& ff) noexcept {
    const int32_t da = a.deg;
    const int32_t db = b.deg;
    const uint8_t* ac = a.c;
    uint8_t* r = rem.c;
    const uint16_t* log = ff.log;
    const uint8_t* exp = ff.exp;
    const int32_t divisor = ff.q1 - lb[db];  // 1 / lead as an exponent

    if (da == db + 1) {
        const uint8_t c1 = ff.mulExp(ac[da], divisor);
        const uint32_t l1 = log[c1];
        const uint8_t c0 = ff.mulExp(static_cast<uint8_t>(ac[db] ^ exp[lb[db - 1] + l1]), divisor);
        const uint32_t l0 = log[c0];
        q[1] = c1;
        q[0] = c0;
        uint8_t v = static_cast<uint8_t>(ac[0] ^ exp[lb[0] + l0]);
        r[0] = v;
        lr[0] = log[v];
        for (int32_t i = 1; i < db; ++i) {
            v = static_cast<uint8_t>(ac[i] ^ exp[lb[i - 1] + l1] ^ exp[lb[i] + l0]);
            r[i] = v;
            lr[i] = log[v];
        }
        rem.deg = lowered(r, db - 1);
        return;
    }

    for (int32_t i = 0; i < db; ++i) r[i] = ac[da - db + 1 + i];
    for (int32_t j = da; j >= db; --j) {
        const uint8_t c = ff.mulExp(r[db - 1], divisor);
        q[j - db] = c;
        const int32_t lc = log[c];
        for (int32_t i = db - 1; i >= 1; --i)
            r[i] = static_cast<uint8_t>(r[i - 1] ^ exp[lb[i] + lc]);
        r[0] = static_cast<uint8_t>(ac[j - db] ^ exp[lb[0] + lc]);
    }
    rem.deg = lowered(r, db - 1);
    logsOf(lr, r, rem.deg, ff);
}

// next = q * cur + prev, with deg q = qDeg, deg prev <= deg cur and lc cur's
// coefficients' logarithms; next's logarithms go into ln for the step in which it is
// the factor. With a quotient of degree 1 one pass forms each coefficient.
void nextAuxiliary(EuclidPoly& next, uint16_t* ln, const RsFastField& ff, const uint8_t* q,
                   int32_t qDeg, const EuclidPoly& cur, const uint16_t* lc,
                   const EuclidPoly& prev) noexcept {
    uint8_t* nc = next.c;
    const uint8_t* pc = prev.c;
    const uint16_t* log = ff.log;
    const uint8_t* exp = ff.exp;
    const int32_t curDeg = cur.deg;
    const int32_t prevDeg = prev.deg;
    const int32_t top = qDeg + curDeg;

    if (qDeg == 1) {
        const uint32_t l0 = log[q[0]];
        const uint32_t l1 = log[q[1]];
        // prev's coefficients up to its degree, then zeros.
        auto below = static_cast<uint32_t>(ff.zero);  // log cur[i - 1]
        for (int32_t i = 0; i <= curDeg; ++i) {
            const uint8_t p = i <= prevDeg ? pc[i] : uint8_t{0};
            const auto v = static_cast<uint8_t>(p ^ exp[lc[i] + l0] ^ exp[below + l1]);
            nc[i] = v;
            ln[i] = log[v];
            below = lc[i];
        }
        const auto v = exp[below + l1];
        nc[top] = v;
        ln[top] = log[v];
        next.deg = lowered(nc, top);
        return;
    }

    for (int32_t i = 0; i <= top; ++i) nc[i] = 0;
    for (int32_t i = 0; i <= qDeg; ++i) {
        const int32_t lq = log[q[i]];
        for (int32_t j = 0; j <= curDeg; ++j)
            nc[i + j] = static_cast<uint8_t>(nc[i + j] ^ exp[lq + lc[j]]);
    }
    for (int32_t i = 0; i <= prevDeg; ++i) nc[i] = static_cast<uint8_t>(nc[i] ^ pc[i]);
    next.deg = lowered(nc, top);
    logsOf(ln, nc, next.deg, ff);
}

}  // namespace

// Three remainder slots and three auxiliaries in local storage, reused in turn (the new
// one goes into the slot holding neither of the last two).
//
// Bounds: every quotient has degree deg r_prev - deg r_cur <= d, every remainder degree
// below d, and deg t_cur = d + 1 - deg r_prev <= d - delta, so each fits its slot of
// d + 2 <= 256 coefficients; deg t_prev <= deg t_cur throughout (t_prev = 0 and t_cur = 1
// at the start, and each quotient has degree at least 1).
int32_t rsEuclid_portable(const uint8_t* s, int32_t sDeg, int32_t d, int32_t delta, const RsFastField& ff,
                          uint8_t* lambda, uint8_t* omega, int32_t* omegaDeg) noexcept {
    uint8_t slotStore[3][kRsMaxCheck + 2];
    uint8_t auxStore[3][kRsMaxCheck + 2];
    uint16_t slotLog[3][kRsMaxCheck + 2];
    uint16_t auxLog[3][kRsMaxCheck + 2];
    uint8_t q[kRsMaxCheck + 2];
    EuclidPoly slot[3] = {{slotStore[0], d + 1}, {slotStore[1], sDeg}, {slotStore[2], 0}};
    for (int32_t i = 0; i <= d; ++i) slotStore[0][i] = 0;
    slotStore[0][d + 1] = 1;
    for (int32_t i = 0; i <= sDeg; ++i) slotStore[1][i] = s[i];
    EuclidPoly aux[3] = {{auxStore[0], 0}, {auxStore[1], 0}, {auxStore[2], 0}};
    auxStore[0][0] = 0;
    auxStore[1][0] = 1;
    auxLog[1][0] = 0;  // log 1
    int32_t tPrev = 0, tCur = 1, tNext = 2;
    int32_t rPrev = 0, rCur = 1, rNext = 2;
    if (sDeg > delta) logsOf(slotLog[rCur], s, sDeg, ff);

    while (slot[rCur].deg > delta) {
        const int32_t qDeg = slot[rPrev].deg - slot[rCur].deg;
        divideStep(slot[rPrev], slot[rCur], slotLog[rCur], slot[rNext], slotLog[rNext], q, ff);
        nextAuxiliary(aux[tNext], auxLog[tNext], ff, q, qDeg, aux[tCur], auxLog[tCur], aux[tPrev]);

        rsEuclidRotate(rPrev, rCur, rNext);
        rsEuclidRotate(tPrev, tCur, tNext);
    }

    const EuclidPoly& r = slot[rCur];
    for (int32_t i = 0; i <= r.deg; ++i) omega[i] = r.c[i];
    *omegaDeg = r.deg;
    const EuclidPoly& t = aux[tCur];
    for (int32_t i = 0; i <= t.deg; ++i) lambda[i] = t.c[i];
    return t.deg;
}

}  // namespace rux
