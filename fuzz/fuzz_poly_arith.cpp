// Polynomial arithmetic on random blocks: a pool of polynomials of random capacities over
// one or two fields, filled with coefficients that may carry stored leading zeros and
// bytes outside the field, and a random sequence of operations on them, aliased wherever
// the header allows it. A model of every block predicts each call's status and result;
// a refused call must leave every block byte for byte as it was, a successful one must
// change nothing but its destination, and no call may touch the guard bytes around the
// blocks.
//
// Input: m of the main field and its polynomial, whether a second field (another m) is
// used, the pool's capacities and contents, then records of one operation each.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_fields.h"
#include "poly/poly_object.h"

using fuzzsupport::Field;
using fuzzsupport::Input;

namespace {

using Coeffs = std::vector<uint8_t>;

// A multiple of 8, so a block that starts kGuard bytes into the uint64_t storage keeps its 8-byte
// alignment.
constexpr size_t kGuard = 16;
constexpr uint8_t kGuardByte = 0xC3;
constexpr uint32_t kTagPoly = 0x434D416Fu;
// Tags to plant in a damaged block. None equals kTagPoly, so a block carrying one must be refused;
// the second is the tag a field context carries.
constexpr uint32_t kOtherTags[] = {0u, 0x434D416Eu, 0x434D4170u, 0x434D4171u};

// One polynomial block with guard bytes on both sides, and its model: the capacity, the
// stored value (coefficients 0 ... degree) and the field.
struct Slot {
    // Counts coefficients, so the highest degree the block can hold is cap - 1.
    int32_t cap = 1;
    int fieldId = 0;
    // Holds degree + 1 bytes and is never empty, since the zero polynomial is {0}. The last byte
    // may be 0: stored leading zeros count towards the degree and are part of what is checked.
    Coeffs value{0};
    std::vector<uint64_t> words;  // guards + block, 8-byte aligned
    size_t blockSize = 0;

    uint8_t* raw() { return reinterpret_cast<uint8_t*>(words.data()); }
    RuxsPolyGF_8u* poly() { return reinterpret_cast<RuxsPolyGF_8u*>(raw() + kGuard); }
    int32_t degree() const { return static_cast<int32_t>(value.size()) - 1; }
    // Copies the guards, the header and the whole coefficient storage, including bytes above the
    // current degree. The tag is in there too, so a snapshot only compares equal while the tag is
    // undamaged.
    std::vector<uint8_t> snapshot() { return std::vector<uint8_t>(raw(), raw() + blockSize + 2 * kGuard); }
    bool guardsIntact() {
        for (size_t i = 0; i < kGuard; ++i)
            if (raw()[i] != kGuardByte || raw()[kGuard + blockSize + i] != kGuardByte) return false;
        return true;
    }
};

// Finds the true degree by skipping stored leading zeros: {3, 0, 5, 0, 0} gives 2. The scan stops
// at index 0, so the zero polynomial gives 0 and normalise always keeps one coefficient.
int32_t lowered(const Coeffs& c) {
    int32_t d = static_cast<int32_t>(c.size()) - 1;
    while (d > 0 && c[static_cast<size_t>(d)] == 0) --d;
    return d;
}

Coeffs normalise(Coeffs c) {
    c.resize(static_cast<size_t>(lowered(c)) + 1);
    return c;
}

bool allElements(const Coeffs& c, int32_t q) {
    return std::all_of(c.begin(), c.end(), [q](uint8_t v) { return v < q; });
}

// Correct only for normalised input: {0, 0} is the zero polynomial as well, but is not recognised
// here.
bool isZero(const Coeffs& c) { return c.size() == 1 && c[0] == 0; }

// Addition in these fields is XOR, so the products are accumulated with ^=. Callers check
// allElements first, because f.mul is only meaningful for bytes below q.
Coeffs mulPoly(const Field& f, const Coeffs& a, const Coeffs& b) {
    Coeffs r(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) r[i + j] ^= f.mul(a[i], b[j]);
    return r;
}

// Starts from the top coefficient and folds in the lower ones: {1, 2, 3} gives ((3x ^ 2)x ^ 1).
// The loop tests before it decrements, so it begins at size - 2 and does not run for a constant.
uint8_t horner(const Field& f, const Coeffs& c, uint8_t x) {
    uint8_t v = c.back();
    for (size_t i = c.size() - 1; i-- > 0;) v = static_cast<uint8_t>(f.mul(v, x) ^ c[i]);
    return v;
}

// Long division of a by b, b's top coefficient nonzero and deg b >= 1, deg a >= deg b:
// the quotient keeps degree deg a - deg b, the remainder is normalised.
void longDivide(const Field& f, const Coeffs& a, const Coeffs& b, Coeffs& quo, Coeffs& rem) {
    const size_t n = a.size() - 1;
    const size_t k = b.size() - 1;
    Coeffs w = a;
    quo.assign(n - k + 1, 0);
    // The reason b's top coefficient must be nonzero: every quotient coefficient is a leading
    // coefficient of w multiplied by this inverse.
    const uint8_t inv = f.inv(b[k]);
    // Runs i from n down to k inclusive. With n = 5 and k = 2 it takes 5, 4, 3, 2 and fills
    // quotient places 3, 2, 1, 0.
    for (size_t i = n + 1; i-- > k;) {
        const uint8_t t = f.mul(w[i], inv);
        quo[i - k] = t;
        // At j = k the product t * b[k] equals w[i], so this step clears w[i], and the next lower
        // coefficient becomes the leading one.
        for (size_t j = 0; j <= k; ++j) w[i - k + j] ^= f.mul(t, b[j]);
    }
    // Places k and above are zero by now, so the low k coefficients are the remainder. With k = 0
    // this would leave an empty vector, which no Coeffs value here may be; hence the demand for
    // deg b >= 1.
    w.resize(k);
    rem = normalise(w);
}

// Remainder of a (normalised or not) by b (normalised, deg >= 1).
Coeffs remainder(const Field& f, const Coeffs& a, const Coeffs& b) {
    // A nonzero constant divides everything, so the remainder is zero. The case is settled here
    // because longDivide needs a divisor of degree 1 or more.
    if (b.size() == 1) return Coeffs{0};
    // The dividend itself is the remainder. In Euclid's algorithm this amounts to swapping the two
    // operands.
    if (a.size() < b.size()) return a;
    Coeffs quo;
    Coeffs rem;
    longDivide(f, a, b, quo, rem);
    return rem;
}

struct Pool {
    // Held by pointer so that each context keeps its address: every block stores a pointer to its
    // field, and checkSlot compares it with ctx().
    std::unique_ptr<Field> fields[2];
    std::vector<Slot> slots;

    Field& field(int id) { return *fields[id]; }
    const RuxsGFContext_8u* ctx(int id) { return fields[id]->ctx(); }

    // Lays out guard, block, guard in fresh storage and initialises the block. The library is
    // given the maximum degree, which is one less than the capacity.
    void create(Slot& s, int32_t cap, int fieldId) {
        s.cap = cap;
        s.fieldId = fieldId;
        int32_t size = 0;
        FUZZ_CHECK(ruxsPolyGFGetSize_8u(cap - 1, &size) == ruxStatusOk);
        FUZZ_CHECK(size == rux::polySize(cap - 1));
        s.blockSize = static_cast<size_t>(size);
        s.words.assign((s.blockSize + 2 * kGuard + 7) / 8, 0);
        // Fills the block as well as the guards, so initialisation runs on nonzero memory and has
        // to set each header field that checkSlot reads.
        std::memset(s.raw(), kGuardByte, s.blockSize + 2 * kGuard);
        FUZZ_CHECK(ruxsPolyGFInit_8u(ctx(fieldId), cap - 1, s.poly()) == ruxStatusOk);
        s.value = Coeffs{0};
        checkSlot(s);
    }

    // The block says what the model says.
    void checkSlot(Slot& s) {
        const RuxsPolyGF_8u* p = s.poly();
        FUZZ_CHECK(s.guardsIntact());
        FUZZ_CHECK(p->tag == kTagPoly);
        FUZZ_CHECK(p->capacity == s.cap);
        FUZZ_CHECK(p->field == ctx(s.fieldId));
        FUZZ_CHECK(p->coeffs == reinterpret_cast<const uint8_t*>(p) + rux::kPolyHeaderSize);
        // The stored degree must match exactly, leading zeros included. The comparison below
        // covers degree + 1 bytes and says nothing about the storage above them.
        FUZZ_CHECK(p->degree == s.degree());
        FUZZ_CHECK(std::memcmp(p->coeffs, s.value.data(), s.value.size()) == 0);
    }

    void setCoeffs(Slot& s, const Coeffs& c) {
        // Exactly d + 1 bytes: the library must read no more.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.size()]);
        std::memcpy(exact.get(), c.data(), c.size());
        FUZZ_CHECK(ruxsPolyGFSetCoeffs_8u(exact.get(), static_cast<int32_t>(c.size()) - 1, s.poly()) ==
                   ruxStatusOk);
        // The model takes c as given, without normalising, since setting coefficients keeps
        // leading zeros and bytes outside the field.
        s.value = c;
        checkSlot(s);
    }
};

// Random coefficients for a block of capacity cap: a degree, values mostly elements of
// the field, sometimes any byte, sometimes with zero leading coefficients.
Coeffs randomCoeffs(Input& in, int32_t cap, int32_t q) {
    // The bits of mode are independent: the low two, both set, allow any byte value; the next two,
    // both set, zero roughly a quarter of the coefficients; the two after that, both set, clear
    // some leading ones. With d = 5 and zeros = 2, c[5] and c[4] are cleared. As zeros is at most
    // d, c[0] is never cleared by that last step.
    const int32_t d = in.range(0, cap - 1);
    const uint8_t mode = in.byte();
    Coeffs c(static_cast<size_t>(d) + 1);
    for (auto& v : c) {
        const uint8_t b = in.byte();
        v = ((mode & 3) == 3) ? b : static_cast<uint8_t>(b % q);
        if ((mode & 12) == 12 && (b & 0x30) == 0) v = 0;  // sparse
    }
    const int32_t zeros = (mode & 0x30) == 0x30 ? in.range(0, d) : 0;
    for (int32_t i = 0; i < zeros; ++i) c[static_cast<size_t>(d - i)] = 0;
    return c;
}

// The operation is an input byte modulo kOpCount, so kOpCount must stay last, and adding or
// reordering entries changes what existing inputs do.
enum Op {
    kAdd, kSub, kMul, kShl, kShr, kDerive, kValue, kDiv, kMod, kGcd, kRoots, kCopy,
    kSetCoeffs, kSetDegree, kGetRef, kInit, kOpCount
};

}  // namespace

// After building the pool, each round draws an operation with its operands and faults, takes
// snapshots, makes the call and predicts its outcome from the model, then compares. The model is
// updated only after a successful call, so a prediction always works from the values before it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    Pool pool;
    const int32_t m = in.range(1, 8);
    pool.fields[0] = std::make_unique<Field>(m, fuzzsupport::pickFieldPoly(in, m));
    const bool second = in.flag();
    // Draws from seven values and steps over m, so the two fields always differ in m. With m = 3,
    // a draw of 2 stays 2, while 3 becomes 4 and 7 becomes 8.
    int32_t m2 = in.range(1, 7);
    if (m2 >= m) ++m2;
    // Built even when second is false, because kInit can bind a block to either field.
    pool.fields[1] = std::make_unique<Field>(m2, fuzzsupport::pickFieldPoly(in, m2));

    const size_t count = static_cast<size_t>(in.range(2, 5));
    // The slots are resized once and never again, so the Slot references and pointers taken in
    // each round stay valid.
    pool.slots.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Slot& s = pool.slots[i];
        const uint8_t big = in.byte();
        // The few large capacities allow degrees above 255, which the kGcd case needs to reach its
        // degree limit.
        const int32_t cap = (big >= 250) ? in.range(250, 300) : in.range(1, 40);
        const int fid = (second && in.byte() < 64) ? 1 : 0;
        pool.create(s, cap, fid);
        pool.setCoeffs(s, randomCoeffs(in, cap, pool.field(fid).q()));
    }

    int rounds = 0;
    while (!in.empty() && rounds++ < 64) {
        const int op = in.byte() % kOpCount;
        auto pick = [&]() -> Slot& { return pool.slots[in.byte() % count]; };
        // All four slots are drawn whatever the operation, and they may coincide; that is how
        // aliased calls arise.
        Slot& s0 = pick();
        Slot& s1 = pick();
        Slot& s2 = pick();
        Slot& s3 = pick();
        const uint8_t fault = in.byte();
        const uint8_t faultArg = in.byte();
        // With the high bit set, one bit of the right tag is flipped: 0x81 flips bit 1. Otherwise
        // a tag comes from the list. Either way the result differs from kTagPoly.
        const uint32_t badTag = (faultArg & 0x80) ? (kTagPoly ^ (1u << (faultArg % 32)))
                                                  : kOtherTags[faultArg % 4];
        // The two injections exclude each other, so a null argument never meets a damaged block
        // tag in the same call.
        const bool injectNull = (fault % 8) == 6;
        const bool injectTag = (fault % 8) == 7;

        // Operand roles per operation; aliasing outside what the header allows is skipped.
        std::vector<Slot*> blocks;     // every polynomial argument, in order
        std::vector<Slot*> writes;     // the destinations
        switch (op) {
            // The destination may be either source here. Where an operation forbids that, the
            // round is dropped with continue; the bytes already read are spent, so the loop still
            // advances.
            case kAdd: case kSub: case kGcd: blocks = {&s0, &s1, &s2}; writes = {&s2}; break;
            case kMul: case kMod:
                if (&s2 == &s0 || &s2 == &s1) continue;
                blocks = {&s0, &s1, &s2}; writes = {&s2}; break;
            case kDiv:
                if (&s2 == &s3 || &s2 == &s0 || &s2 == &s1 || &s3 == &s0 || &s3 == &s1) continue;
                blocks = {&s0, &s1, &s2, &s3}; writes = {&s2, &s3}; break;
            case kShl: case kShr: case kDerive: case kCopy: blocks = {&s0, &s1}; writes = {&s1}; break;
            case kValue: case kRoots: case kGetRef: blocks = {&s0}; break;
            case kSetCoeffs: case kSetDegree: case kInit: blocks = {&s0}; writes = {&s0}; break;
            default: continue;
        }
        // Initialisation does not read the block's old tag; its field's tag is damaged
        // instead (below).
        Slot* tagged = (injectTag && op != kInit) ? blocks[faultArg % blocks.size()] : nullptr;

        // Integer and value arguments.
        const int32_t shift = in.boundary(0, 45);
        const uint8_t point = in.byte();
        // Mostly a degree that fits s0, at times -1, the capacity itself or an extreme of int32_t.
        const int32_t newDegree = in.boundary(0, s0.cap - 1);
        const Coeffs fresh = randomCoeffs(in, s0.cap, pool.field(s0.fieldId).q());
        const uint8_t refMask = in.byte();

        // Taken before any tag is damaged, so the tag has to be put back before these are
        // compared.
        std::vector<std::vector<uint8_t>> before;
        for (Slot& s : pool.slots) before.push_back(s.snapshot());
        const uint32_t savedTag = tagged ? tagged->poly()->tag : 0;
        if (tagged) tagged->poly()->tag = badTag;

        // Pointers, one of which may be nulled.
        const size_t nullIndex = injectNull ? faultArg % 8 : 99;
        auto P = [&](size_t i, Slot* s) { return i == nullIndex ? nullptr : s->poly(); };

        RuxStatus st = ruxStatusOk;
        RuxStatus expected = ruxStatusOk;
        bool nulled = false;
        // Model results.
        std::vector<std::pair<Slot*, Coeffs>> results;
        // Only for operations that bind the destination to a field: kGcd, kCopy and kInit.
        // Elsewhere the destination must keep the field it had.
        std::vector<std::pair<Slot*, int>> fieldsAfter;
        // The odd starting values of the outputs reveal a write by a refused call.
        uint8_t byteOut = 0x77;
        uint8_t byteWant = 0x77;
        std::vector<uint8_t> rootsBuf;
        int32_t rootCount = -12345;
        int32_t rootWant = -12345;
        Coeffs rootsWant;

        const Field& fa = pool.field(s0.fieldId);
        const int32_t qa = fa.q();
        // References into the model, not copies. An aliased destination does not disturb them,
        // because results are held back until the switch is over.
        const Coeffs& A = s0.value;
        const Coeffs& B = s1.value;
        const int32_t da = s0.degree();
        const int32_t db = s1.degree();

        switch (op) {
            case kAdd: case kSub: {
                nulled = nullIndex < 3;
                st = (op == kAdd) ? ruxsPolyGFAdd_8u(P(0, &s0), P(1, &s1), P(2, &s2))
                                  : ruxsPolyGFSub_8u(P(0, &s0), P(1, &s1), P(2, &s2));
                // Capacity is judged on the stored degrees, even if leading zeros would make the
                // sum shorter. Coefficients are not range-checked, so bytes outside the field are
                // added like any others.
                if (std::max(da, db) >= s2.cap) {
                    expected = ruxStatusCapacityTooSmall;
                } else {
                    Coeffs r = (db > da) ? B : A;
                    const Coeffs& small = (db > da) ? A : B;
                    for (size_t i = 0; i < small.size(); ++i) r[i] ^= small[i];
                    results.push_back({&s2, normalise(r)});
                }
                break;
            }
            case kMul: {
                nulled = nullIndex < 3;
                st = ruxsPolyGFMul_8u(P(0, &s0), P(1, &s1), P(2, &s2));
                // The capacity test comes before the element test, so a call that fails both must
                // report the capacity.
                if (int64_t{da} + db >= s2.cap) expected = ruxStatusCapacityTooSmall;
                else if (!allElements(A, qa) || !allElements(B, qa)) expected = ruxStatusOutOfRange;
                else results.push_back({&s2, normalise(mulPoly(fa, A, B))});
                break;
            }
            case kShl: {
                nulled = nullIndex < 2;
                st = ruxsPolyGFShlC_8u(P(0, &s0), shift, P(1, &s1));
                // The sum below is taken in 64 bits because shift can be INT32_MAX, which would
                // overflow int32_t when added to da.
                if (shift < 0) expected = ruxStatusNegativeShift;
                else if (int64_t{da} + shift >= s1.cap) expected = ruxStatusCapacityTooSmall;
                else {
                    Coeffs r(static_cast<size_t>(shift), 0);
                    r.insert(r.end(), A.begin(), A.end());
                    // Normalising matters for a zero source: shifted by 3 it is {0, 0, 0, 0} and
                    // must be stored as {0}.
                    results.push_back({&s1, normalise(r)});
                }
                break;
            }
            case kShr: {
                nulled = nullIndex < 2;
                st = ruxsPolyGFShrC_8u(P(0, &s0), shift, P(1, &s1));
                // A shift beyond da makes the difference negative, which no capacity refuses, so
                // the result is zero. With da = 7 and shift = 3, the destination needs a capacity
                // of at least 5.
                if (shift < 0) expected = ruxStatusNegativeShift;
                else if (int64_t{da} - shift >= s1.cap) expected = ruxStatusCapacityTooSmall;
                else if (shift > da) results.push_back({&s1, Coeffs{0}});
                else results.push_back({&s1, normalise(Coeffs(A.begin() + shift, A.end()))});
                break;
            }
            case kDerive: {
                nulled = nullIndex < 2;
                st = ruxsPolyGFDerive_8u(P(0, &s0), P(1, &s1));
                // The derivative has degree da - 1, so da equal to the capacity still fits.
                if (da > s1.cap) expected = ruxStatusCapacityTooSmall;
                else if (da == 0) results.push_back({&s1, Coeffs{0}});
                else {
                    Coeffs r(static_cast<size_t>(da), 0);
                    // Coefficient i of the derivative is (i + 1) * A[i + 1]. In characteristic 2
                    // the factor is 1 for even i and 0 for odd i, so {1, 2, 3, 4} becomes {2, 0,
                    // 4}.
                    for (int32_t i = 0; i < da; ++i) r[static_cast<size_t>(i)] = (i % 2 == 0) ? A[static_cast<size_t>(i) + 1] : 0;
                    results.push_back({&s1, normalise(r)});
                }
                break;
            }
            case kValue: {
                nulled = nullIndex < 2;
                st = ruxsPolyGFValue_8u(P(0, &s0), point, nullIndex == 1 ? nullptr : &byteOut);
                if (point >= qa || !allElements(A, qa)) expected = ruxStatusOutOfRange;
                else byteWant = horner(fa, A, point);
                break;
            }
            case kDiv: case kMod: {
                const bool div = op == kDiv;
                nulled = nullIndex < (div ? 4u : 3u);
                st = div ? ruxsPolyGFDiv_8u(P(0, &s0), P(1, &s1), P(2, &s2), P(3, &s3))
                         : ruxsPolyGFMod_8u(P(0, &s0), P(1, &s1), P(2, &s2));
                Slot& rs = div ? s3 : s2;
                // The divisor counts by its true degree, the dividend by its stored one da. For da
                // = 7 and k = 3 the quotient takes 5 coefficients. The remainder's block must have
                // room for degree k, one more than a remainder of the long division can reach.
                const int32_t k = lowered(B);
                if (div && da - k + 1 > s2.cap) expected = ruxStatusCapacityTooSmall;
                else if (k >= rs.cap) expected = ruxStatusCapacityTooSmall;
                else if (!allElements(A, qa) || !allElements(B, qa)) expected = ruxStatusOutOfRange;
                else {
                    Coeffs quo{0};
                    Coeffs rem{0};
                    // A constant divisor leaves remainder zero, and the quotient is A scaled by
                    // its inverse. Division by the zero polynomial is expected to succeed with
                    // both results zero.
                    if (k == 0) {
                        if (B[0] != 0) {
                            const uint8_t t = fa.inv(B[0]);
                            quo = A;
                            for (auto& v : quo) v = fa.mul(v, t);
                            quo = normalise(quo);
                        }
                    } else if (k > da) {
                        rem = A;  // kept at its stored degree
                    } else {
                        // The divisor is normalised first because longDivide inverts its top
                        // coefficient. The quotient keeps degree da - k, so it can have leading
                        // zeros when A has them.
                        longDivide(fa, A, normalise(B), quo, rem);
                    }
                    if (div) results.push_back({&s2, quo});
                    results.push_back({&rs, rem});
                }
                break;
            }
            case kGcd: {
                nulled = nullIndex < 3;
                st = ruxsPolyGFGCD_8u(P(0, &s0), P(1, &s1), P(2, &s2));
                const Coeffs u = normalise(A);
                const Coeffs v = normalise(B);
                const Field& fb = pool.field(s1.fieldId);
                const int32_t ua = static_cast<int32_t>(u.size()) - 1;
                const int32_t vb = static_cast<int32_t>(v.size()) - 1;
                // The order of these tests is the order in which the statuses win. If one operand
                // is zero, the result is the other one, and the minimum of the degrees does not
                // cover that: zero and degree 9 with capacity 5 pass this test and are refused by
                // the third.
                if (std::min(da, db) >= s2.cap) expected = ruxStatusCapacityTooSmall;
                else if (ua >= 256 || vb >= 256) expected = ruxStatusOutOfRange;
                else if ((isZero(u) && !isZero(v) && vb >= s2.cap) || (isZero(v) && !isZero(u) && ua >= s2.cap))
                    expected = ruxStatusCapacityTooSmall;
                else if (!allElements(A, qa) || !allElements(B, fb.q())) expected = ruxStatusOutOfRange;
                else if (fa.m() != fb.m() || fa.m() != pool.field(s2.fieldId).m()) expected = ruxStatusBadArgument;
                else {
                    // Euclid as the operation runs it: the last nonzero remainder, not monic.
                    Coeffs dividend = u;
                    Coeffs divisor = v;
                    int holder = 0;  // 0: a's copy, 1: b's copy, 2: dst
                    // Tracks which buffer plays which part. A nonzero remainder lands in the store
                    // and becomes the divisor, the divisor becomes the dividend, and the old
                    // dividend's buffer is the next store: {0, 1, 2}, then {1, 2, 0}, then {2, 0,
                    // 1}.
                    int roles[3] = {0, 1, 2};  // dividend, divisor, store
                    if (!isZero(divisor)) {
                        for (;;) {
                            // Each nonzero remainder is shorter than the divisor before it, so the
                            // loop ends. Both operands are normalised, as isZero requires.
                            Coeffs r = remainder(fa, dividend, divisor);
                            if (isZero(r)) break;
                            dividend = divisor;
                            divisor = r;
                            const int spent = roles[0];
                            roles[0] = roles[1];
                            roles[1] = roles[2];
                            roles[2] = spent;
                        }
                        holder = roles[1];
                        dividend = divisor;
                    }
                    results.push_back({&s2, normalise(dividend)});
                    // The result takes the field of the buffer that held the last divisor. All
                    // three ids agree at this point, since the checks above demand equal m and the
                    // pool's two fields differ in m.
                    fieldsAfter.push_back({&s2, holder == 0 ? s0.fieldId : holder == 1 ? s1.fieldId : s2.fieldId});
                }
                break;
            }
            case kRoots: {
                nulled = nullIndex < 3;
                // A nonzero polynomial has at most da roots, and there are q - 1 nonzero elements:
                // da = 12 with q = 8 gives 7. At least one byte is kept so that a constant still
                // gets a real array.
                const int32_t room = std::max(1, std::min(da, qa - 1));
                rootsBuf.assign(static_cast<size_t>(room), 0xEE);
                // Exactly the documented room, so that a write past it is caught.
                std::vector<uint8_t> exact(static_cast<size_t>(room), 0xEE);
                st = ruxsPolyGFRoots_8u(P(0, &s0), nullIndex == 1 ? nullptr : exact.data(),
                                        nullIndex == 2 ? nullptr : &rootCount);
                rootsBuf = exact;
                if (!allElements(A, qa)) expected = ruxStatusOutOfRange;
                else {
                    rootWant = 0;
                    // Zero is never tried as a root, and the search stops after da finds. That
                    // bound decides the zero polynomial, which vanishes everywhere: stored with
                    // degree 3 in a field of 4 or more elements, it yields 1, 2, 3.
                    for (int32_t j = 1; j < qa && rootWant < da; ++j)
                        if (horner(fa, A, static_cast<uint8_t>(j)) == 0) {
                            rootsWant.push_back(static_cast<uint8_t>(j));
                            ++rootWant;
                        }
                }
                break;
            }
            case kCopy: {
                nulled = nullIndex < 2;
                st = ruxsPolyGFCopy_8u(P(0, &s0), P(1, &s1));
                // Here the true degree must fit, not the stored one: a source with stored degree 9
                // and true degree 4 can be copied into capacity 5.
                if (lowered(A) >= s1.cap) expected = ruxStatusCapacityTooSmall;
                else {
                    results.push_back({&s1, normalise(A)});
                    fieldsAfter.push_back({&s1, s0.fieldId});
                }
                break;
            }
            case kSetCoeffs: {
                nulled = nullIndex < 2;
                const Coeffs& c = fresh;
                // Either the drawn degree, which may be invalid, or the degree of fresh, which
                // always fits the block.
                const int32_t d = (refMask & 1) ? newDegree : static_cast<int32_t>(c.size()) - 1;
                const bool inRange = d >= 0 && d < s0.cap;
                // An invalid degree has to be refused, so one byte is enough to give the call a
                // valid pointer.
                const size_t len = inRange ? static_cast<size_t>(d) + 1 : 1;
                std::unique_ptr<uint8_t[]> exact(new uint8_t[len]);
                // When the drawn degree is longer than fresh, a pattern fills the rest. Its bytes
                // need not be field elements, because the call is expected to store any values.
                for (size_t i = 0; i < len; ++i) exact[i] = i < c.size() ? c[i] : static_cast<uint8_t>(i * 37);
                st = ruxsPolyGFSetCoeffs_8u(nullIndex == 1 ? nullptr : exact.get(), d, P(0, &s0));
                if (!inRange) expected = ruxStatusBadArgument;
                else results.push_back({&s0, Coeffs(exact.get(), exact.get() + len)});
                break;
            }
            case kSetDegree: {
                nulled = nullIndex < 1;
                const int32_t old = s0.degree();
                st = ruxsPolyGFSetDegree_8u(newDegree, P(0, &s0));
                if (newDegree < 0 || newDegree >= s0.cap) expected = ruxStatusBadArgument;
                else {
                    Coeffs r = A;
                    // Raising the degree appends zeros and lowering it cuts: {5, 6, 7} becomes {5,
                    // 6, 7, 0, 0} for degree 4 and {5, 6} for degree 1. The result is not
                    // normalised.
                    r.resize(static_cast<size_t>(newDegree) + 1, 0);
                    results.push_back({&s0, r});
                    if (st == ruxStatusOk && newDegree < old) {
                        // Lowering leaves the storage as it was.
                        FUZZ_CHECK(std::memcmp(s0.poly()->coeffs, A.data(), A.size()) == 0);
                    }
                }
                break;
            }
            case kGetRef: {
                nulled = nullIndex < 1;
                // Marker values that are only compared, never dereferenced; one that has changed
                // shows a write by a refused call.
                uint8_t* coeffs = reinterpret_cast<uint8_t*>(1);
                int32_t degree = -99;
                const RuxsGFContext_8u* field = reinterpret_cast<const RuxsGFContext_8u*>(1);
                // A null output pointer only means that this item is not wanted. The expected
                // status stays Ok even when all three are null.
                st = ruxsPolyGFGetRef_8u((refMask & 1) ? &coeffs : nullptr, (refMask & 2) ? &degree : nullptr,
                                         (refMask & 4) ? &field : nullptr, P(0, &s0));
                const bool ok = !nulled && !tagged;
                if (ok && st == ruxStatusOk) {
                    FUZZ_CHECK(!(refMask & 1) || coeffs == s0.poly()->coeffs);
                    FUZZ_CHECK(!(refMask & 2) || degree == s0.degree());
                    FUZZ_CHECK(!(refMask & 4) || field == pool.ctx(s0.fieldId));
                } else {
                    FUZZ_CHECK(coeffs == reinterpret_cast<uint8_t*>(1) && degree == -99 &&
                               field == reinterpret_cast<const RuxsGFContext_8u*>(1));
                }
                break;
            }
            case kInit: {
                // Capacity as it was, or an invalid maximum degree; the field's tag may be
                // damaged instead of the block's.
                nulled = nullIndex < 2;
                // The valid choice repeats the existing capacity, since the slot's storage was
                // sized for exactly that.
                const int32_t d = (refMask & 1) ? s0.cap - 1 : ((refMask & 2) ? -1 : INT32_MIN);
                const int fid = (refMask & 4) ? 1 : 0;
                RuxsGFContext_8u* fctx = pool.fields[fid]->ctx();
                const bool damageField = (refMask & 0x18) == 0x18;
                const uint32_t fieldTag = fctx->tag;
                // badTag can be the value a healthy field context carries, and then the context
                // would not be damaged at all; the polynomial tag replaces it in that case.
                if (damageField) fctx->tag = (badTag == 0x434D416Eu) ? kTagPoly : badTag;
                st = ruxsPolyGFInit_8u(nullIndex == 1 ? nullptr : fctx, d, P(0, &s0));
                // Restored at once, because other blocks share this context and later calls use
                // it.
                fctx->tag = fieldTag;
                // An invalid degree is reported ahead of a damaged field tag; a null pointer
                // overrides both after the switch.
                if (d < 0) expected = ruxStatusBadArgument;
                else if (damageField && !nulled) expected = ruxStatusContextMismatch;
                else {
                    results.push_back({&s0, Coeffs{0}});
                    fieldsAfter.push_back({&s0, fid});
                }
                break;
            }
            default: break;
        }
        // Put back before the comparisons below, which expect the tag the snapshots recorded.
        if (tagged) tagged->poly()->tag = savedTag;

        // A null argument outranks a damaged tag, and either outranks whatever status the
        // operation's own checks predicted.
        if (nulled) expected = ruxStatusNullPointer;
        else if (tagged) expected = ruxStatusContextMismatch;
        FUZZ_CHECK(st == expected);

        if (st != ruxStatusOk) {
            // Covers destinations too: a refused call may not leave a partial result or alter
            // storage above the degree.
            for (size_t i = 0; i < count; ++i) FUZZ_CHECK(pool.slots[i].snapshot() == before[i]);
            FUZZ_CHECK(byteOut == 0x77);
            FUZZ_CHECK(rootCount == -12345);
            for (uint8_t v : rootsBuf) FUZZ_CHECK(v == 0xEE);
            continue;
        }
        // Success: the model's results, nothing else changed.
        for (auto& [slot, value] : results) slot->value = value;
        for (auto& [slot, fid] : fieldsAfter) slot->fieldId = fid;
        for (size_t i = 0; i < count; ++i) {
            Slot& s = pool.slots[i];
            // A destination is excused from the byte comparison, since its storage above the new
            // degree may change. Its guards, header and coefficients are still checked by
            // checkSlot, as for every other slot.
            const bool written = std::find(writes.begin(), writes.end(), &s) != writes.end();
            if (!written) FUZZ_CHECK(s.snapshot() == before[i]);
            pool.checkSlot(s);
        }
        if (op == kValue) FUZZ_CHECK(byteOut == byteWant);
        if (op == kRoots) {
            FUZZ_CHECK(rootCount == rootWant);
            // Entries past the reported count must still hold the fill value.
            for (size_t i = 0; i < rootsBuf.size(); ++i)
                FUZZ_CHECK(rootsBuf[i] == (i < rootsWant.size() ? rootsWant[i] : 0xEE));
        }
    }
    return 0;
}
