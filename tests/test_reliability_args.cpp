// The argument-check sweep over every exported function that returns a status.
//
// Each function is described once, by its arguments and the variants each may take: a
// pointer valid or null; a block with its own tag, 0, each other kind's tag or its own tag
// with one bit flipped; an integer at each bound, just outside them, INT32_MIN and
// INT32_MAX; an element below and at 2^m; and the few contents the checks look at (a
// destination one byte too small, a coefficient outside the field). Every faulty variant
// carries the status its check returns and its place in the check order (null pointers,
// tags, ranges and capacities in the function's own order, domain). The sweep runs every
// variant alone and every pair of faults on different arguments, and expects the status of
// the fault that comes first.
//
// Inputs the function only reads live in one page arena, outputs and blocks it fills in
// another. The input arena is read-only during every call; a refused call runs with both
// read-only, so a write anywhere faults at once, and afterwards both arenas must equal
// their snapshots byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gf/gf_context.h"
#include "poly/poly_object.h"
#include "rs/rs_context.h"
#include "ruxdi.h"
#include "support/reliability_memory.h"

namespace {

using reliability::PageArena;

// These words stand in the first four bytes of a block, where Call::blk overwrites them to forge a
// wrong tag. They are written out here as literals, so a tag changed in the library has to be
// changed here as well, or blockArg would offer a valid tag as a fault.
constexpr uint32_t kFieldTag = 0x434D416Eu;
constexpr uint32_t kPolyTag = 0x434D416Fu;
constexpr uint32_t kEncoderTag = 0x434D4170u;
constexpr uint32_t kDecoderTag = 0x434D4171u;

// Ranks: the place of a check in the fixed order. Within ranges and domain the function's
// own order is kept by the offsets.
constexpr int kValid = 0;
// The gap of 100 between ranks leaves room for checks that fall between two groups. kNull + 50 is
// a degree check made before any tag is read, and kTag + 50 is a null shard pointer found after
// the tags and before the ranges. The lowest rank among a case's faults decides the expected
// status.
constexpr int kNull = 100;
constexpr int kTag = 200;
constexpr int kRange = 300;
constexpr int kDomain = 400;

// Markers for pointer and block variants.
constexpr int64_t kAsIs = -1;
// Block markers must stay negative, because Call::blk takes each value of 0 or more as a tag to
// write. Integer arguments may hold the same numbers, -1 for example, so a marker has meaning only
// for a pointer, block or list argument.
constexpr int64_t kNullPtr = -2;
constexpr int64_t kShort = -3;         // destination one byte of capacity short
constexpr int64_t kForeignCoeff = -4;  // a coefficient that is no element of the field
constexpr int64_t kOtherField = -5;    // built over another field (of another m)
constexpr int64_t kHighDegree = -6;    // a degree beyond what the function accepts
constexpr int64_t kNonBinary = -7;     // a coefficient other than 0 and 1

// One choice for one argument. A rank of kValid goes with ruxStatusOk and keeps the variant out of
// the pairs. With another rank, status is what the call must return when no fault of lower rank is
// present.
struct Variant {
    std::string label;
    int rank;
    RuxStatus status;
    // What the number means is up to the prepare function of the entry: an integer to pass, a tag,
    // a marker or a private code. Being 64 bits wide, it holds a tag with bit 31 set as a positive
    // number and INT32_MIN as well.
    int64_t value;
};

// The order of the variants matters twice: index 0 is used while other arguments are varied, and
// the first variant of each faulty rank represents that rank in the pairs.
struct Arg {
    std::string name;
    std::vector<Variant> variants;  // variants[0] is the default, valid
};

// ---------------------------------------------------------------------------------------
// Argument kinds
// ---------------------------------------------------------------------------------------

Arg pointerArg(const std::string& name) {
    // Null carries rank kNull for each pointer made here, so two null pointers in one call tie and
    // give the same status.
    return {name, {{"valid", kValid, ruxStatusOk, kAsIs}, {"null", kNull, ruxStatusNullPointer, kNullPtr}}};
}

// A pointer that may be null (the result pointers of GetRef, the erasure array).
Arg optionalPointerArg(const std::string& name) {
    // Null has rank kValid here, so it is run alone, expecting success, and does not take part in
    // the pairs of faults.
    return {name, {{"valid", kValid, ruxStatusOk, kAsIs}, {"null", kValid, ruxStatusOk, kNullPtr}}};
}

// Builds the faults of a block that carries a tag: null, a zero tag, the tags of the other kinds
// and single-bit changes of its own. All wrong tags share kTag, so in the pairs "tag 0" stands for
// them.
Arg blockArg(const std::string& name, uint32_t own) {
    Arg a{name, {{"valid", kValid, ruxStatusOk, kAsIs}, {"null", kNull, ruxStatusNullPointer, kNullPtr}}};
    a.variants.push_back({"tag 0", kTag, ruxStatusContextMismatch, 0});
    for (uint32_t t : {kFieldTag, kPolyTag, kEncoderTag, kDecoderTag})
        if (t != own) {
            // Room for "tag ", eight hexadecimal digits and the terminator, 13 bytes in all.
            char label[40];
            std::snprintf(label, sizeof label, "tag %08X", t);
            a.variants.push_back({label, kTag, ruxStatusContextMismatch, t});
        }
    // The bits lie in the lowest, the third and the highest byte, so a check that compares part of
    // the word is noticed. Flipping bit 0 turns one kind's tag into its neighbour's: 0x434D416E
    // becomes 0x434D416F, the polynomial tag, which the loop above has already added.
    for (int bit : {0, 7, 16, 31})
        a.variants.push_back({"tag bit " + std::to_string(bit) + " flipped", kTag, ruxStatusContextMismatch,
                              own ^ (uint32_t{1} << bit)});
    return a;
}

// Takes the argument by value and returns the extended copy, so a shared description can be
// extended for one function without changing it for others. The new variant goes last and so never
// replaces the default of an argument that already has one.
Arg withVariant(Arg a, const std::string& label, int rank, RuxStatus status, int64_t value) {
    a.variants.push_back({label, rank, status, value});
    return a;
}

// An integer valid in lo ... hi; the values just outside and the extremes of the type are
// refused with status at rank. Values equal to a valid one are left out.
Arg intArg(const std::string& name, int64_t lo, int64_t hi, int rank, RuxStatus status) {
    // lo becomes the default. For lo = 1 and hi = 8 the list is 1, 8, then the refused 0, 9,
    // INT32_MIN and INT32_MAX. A caller that needs another default inserts it at the front
    // afterwards.
    Arg a{name, {{std::to_string(lo), kValid, ruxStatusOk, lo}}};
    // A range of a single value gets one valid variant, not two equal ones.
    if (hi != lo) a.variants.push_back({std::to_string(hi), kValid, ruxStatusOk, hi});
    // The sums are made in 64 bits, so hi + 1 cannot overflow when hi is INT32_MAX. lo - 1 comes
    // first and, where it fits in 32 bits, represents this rank in the pairs.
    for (int64_t v : {lo - 1, hi + 1, int64_t{INT32_MIN}, int64_t{INT32_MAX}}) {
        // Drops what an int32_t cannot hold and what is in range after all. With lo = 0 and hi =
        // INT32_MAX, hi + 1 and INT32_MAX are dropped, and -1 and INT32_MIN remain.
        if (v < INT32_MIN || v > INT32_MAX || (v >= lo && v <= hi)) continue;
        bool dup = false;
        // A neighbour may coincide with an extreme: for hi = INT32_MAX - 1, hi + 1 is INT32_MAX,
        // which would otherwise be listed twice.
        for (const auto& x : a.variants) dup = dup || x.value == v;
        if (!dup) a.variants.push_back({std::to_string(v), rank, status, v});
    }
    return a;
}

// An integer every value of which is accepted.
Arg anyIntArg(const std::string& name, std::vector<int64_t> values) {
    // The first value is the default, so values must not be empty: the sweep uses variant 0 of
    // every argument.
    Arg a{name, {}};
    for (int64_t v : values) a.variants.push_back({std::to_string(v), kValid, ruxStatusOk, v});
    return a;
}

// An element of GF(2^m): valid values, and q and 255 refused with status at rank.
Arg elementArg(const std::string& name, std::vector<int64_t> valid, int32_t q, int rank, RuxStatus status) {
    // The first entry of valid is the default. For q = 8 the refused bytes are 8, the smallest
    // that is no element, and 255, the largest a byte can hold.
    Arg a{name, {}};
    for (int64_t v : valid) a.variants.push_back({std::to_string(v), kValid, ruxStatusOk, v});
    // With q = 256 every byte is an element, so there is no value to refuse.
    if (q < 256) {
        a.variants.push_back({std::to_string(q), rank, status, q});
        // For q = 255 the line above has already added this value.
        if (q != 255) a.variants.push_back({"255", rank, status, 255});
    }
    return a;
}

// ---------------------------------------------------------------------------------------
// A call being prepared: the chosen variant of every argument and the two arenas.
// ---------------------------------------------------------------------------------------

struct Call {
    // Both members are references to the arenas of runCase, so a Call must not outlive the case it
    // was made for.
    PageArena& in;   // only read by the function
    PageArena& out;  // written by the function
    // Indexed like Fn::args. The pointers lead into the variants of the table entry, which must
    // stay alive and unchanged while the case runs.
    std::vector<const Variant*> v;

    int64_t value(size_t i) const { return v[i]->value; }
    // Keeps the low 32 bits, so it is meant for integers and position codes. A tag with bit 31 set
    // would come out negative; tags go through blk instead.
    int32_t i32(size_t i) const { return static_cast<int32_t>(v[i]->value); }
    // For element and byte variants, whose values lie in 0 ... 255; a marker read this way would
    // lose its meaning, so callers test for markers or for a positive value first.
    uint8_t u8(size_t i) const { return static_cast<uint8_t>(v[i]->value); }
    // To be asked of pointer, block and list arguments. For a plain integer argument the value -1
    // would look like kAsIs.
    bool is(size_t i, int64_t marker) const { return v[i]->value == marker; }

    // The object p points to has been allocated before this is called, even for the null variant,
    // so the arena has the same layout whether the pointer is passed or withheld.
    template <typename T>
    T* ptr(size_t i, T* p) const {
        return is(i, kNullPtr) ? nullptr : p;
    }
    // The block with the variant's tag written over its own.
    template <typename T>
    T* blk(size_t i, T* p) const {
        // Null is settled first: the block behind p then keeps its own tag, and the function under
        // test sees a null pointer.
        if (is(i, kNullPtr)) return nullptr;
        const int64_t t = v[i]->value;
        // Negative values are markers such as kAsIs or kShort and leave the tag alone. The write
        // changes the arena, so blk belongs in prepare, before the snapshot and the protection,
        // and after every library call that needs the block with its own tag.
        if (t >= 0) {
            const auto tag = static_cast<uint32_t>(t);
            std::memcpy(static_cast<void*>(p), &tag, sizeof tag);
        }
        // Returned with its own type, so the caller can pass it straight on or bind it to a
        // pointer to const.
        return p;
    }
};

using Invoke = std::function<RuxStatus()>;

// One exported function: its arguments, how to build them and, where needed, a correction of the
// expected status. The indexes used in prepare and adjust are positions in args, so inserting an
// argument means renumbering both.
struct Fn {
    std::string name;
    std::vector<Arg> args;
    // Runs while the arenas are still writable. It builds every object and returns a closure that
    // does nothing but make the call, so whatever is written under protection is written by the
    // function itself.
    std::function<Invoke(Call&)> prepare;
    // Optional: the status the check order gives for these variants, where the generic rule
    // (the first fault's status) does not hold.
    std::function<RuxStatus(const Call&, RuxStatus generic)> adjust;
};

// ---------------------------------------------------------------------------------------
// Blocks in the arenas
// ---------------------------------------------------------------------------------------

constexpr int32_t kM = 3;   // GF(8) from x^3 + x + 1, alpha = 2
// Bit i is the coefficient of x^i: 0xB is binary 1011, giving the coefficients 1, 1, 0, 1.
constexpr int kPoly = 0xB;
// Must stay 2^kM: it is the first byte refused as an element, and kQ - 1 is the largest accepted
// one.
constexpr int32_t kQ = 8;

// Builds a field of 2^m elements in the arena through the library itself, and so relies on the
// sizing and initialisation functions working. A failure here aborts, because a case without its
// field would say nothing about the argument checks.
RuxsGFContext_8u* makeField(PageArena& a, int32_t m, int poly) {
    int32_t size = 0;
    if (ruxsGFGetSize_8u(m, &size) != ruxStatusOk) std::abort();
    auto* f = a.alloc<RuxsGFContext_8u>(static_cast<size_t>(size));
    // Nine entries are enough for the largest degree, 8; the loop fills the first m + 1 of them
    // from the bits of poly. For m = 4 and 0x13 that gives 1, 1, 0, 0, 1.
    uint8_t c[9] = {};
    for (int32_t i = 0; i <= m; ++i) c[i] = static_cast<uint8_t>((poly >> i) & 1);
    if (ruxsGFInit_8u(m, c, f) != ruxStatusOk) std::abort();
    return f;
}

// cap counts coefficients, so the block is made for degrees up to cap - 1. c needs 1 to cap
// entries and sets the stored degree: cap = 5 with {7, 6} has room for degree 4 and holds 6x + 7.
// Trailing zeros in c count towards the stored degree.
RuxsPolyGF_8u* makePoly(PageArena& a, const RuxsGFContext_8u* f, int32_t cap, const std::vector<uint8_t>& c) {
    int32_t size = 0;
    if (ruxsPolyGFGetSize_8u(cap - 1, &size) != ruxStatusOk) std::abort();
    auto* p = a.alloc<RuxsPolyGF_8u>(static_cast<size_t>(size));
    if (ruxsPolyGFInit_8u(f, cap - 1, p) != ruxStatusOk) std::abort();
    // The setup depends on this call storing values that are not field elements: sourcePoly sends
    // 8 for GF(8) through here, and a refusal would abort the run.
    if (ruxsPolyGFSetCoeffs_8u(c.data(), static_cast<int32_t>(c.size()) - 1, p) != ruxStatusOk) std::abort();
    return p;
}

// A source polynomial for argument i: its coefficients, with one made foreign to the field
// or made non-binary when the variant asks for it.
RuxsPolyGF_8u* sourcePoly(Call& c, size_t i, const RuxsGFContext_8u* f, std::vector<uint8_t> coeffs) {
    // f->q is the smallest byte outside the field, 8 for GF(8). Only coefficient 0 is replaced, so
    // the degree, and with it the capacity the result needs, stays as in the valid case. f must
    // still have its own tag and contents when it is read.
    if (c.is(i, kForeignCoeff)) coeffs[0] = static_cast<uint8_t>(f->q);
    // In GF(8) the value 2 is a proper element, so there it is refused for not being binary and
    // not for lying outside the field.
    if (c.is(i, kNonBinary)) coeffs[0] = 2;
    // The capacity equals the number of coefficients, so there is no spare room behind them. The
    // tag is forged last, after the library has accepted the block.
    return c.blk(i, makePoly(c.in, f, static_cast<int32_t>(coeffs.size()), coeffs));
}

// A destination polynomial for argument i: capacity `needed`, one less for kShort.
RuxsPolyGF_8u* destPoly(Call& c, size_t i, const RuxsGFContext_8u* f, int32_t needed) {
    // needed must be at least 2, since a capacity of 0 would ask makePoly for degree -1 and abort.
    // The callers pass 3 or more.
    const int32_t cap = c.is(i, kShort) ? needed - 1 : needed;
    // It lies in the output arena and starts as the zero polynomial. A refused call must leave
    // that content as it is.
    return c.blk(i, makePoly(c.out, f, cap, {0}));
}

// An encoder or decoder context of (n, k) with root element r over f, in the arena.
template <typename Ctx>
Ctx* makeCodecContext(PageArena& a, RuxStatus(RUXDI_CALL* size)(int32_t, int32_t, int32_t*),
                      RuxStatus(RUXDI_CALL* init)(int32_t, int32_t, const RuxsGFContext_8u*, uint8_t, Ctx*),
                      const RuxsGFContext_8u* f, int32_t n, int32_t k, uint8_t r) {
    // Asks for the size, allocates and initialises through the function pair passed in, so encoder
    // and decoder share the steps. f must be a valid field here; entries that test a wrong field
    // tag call the init function directly instead.
    int32_t bytes = 0;
    if (size(n, k, &bytes) != ruxStatusOk) std::abort();
    auto* ctx = a.alloc<Ctx>(static_cast<size_t>(bytes));
    if (init(n, k, f, r, ctx) != ruxStatusOk) std::abort();
    return ctx;
}

// Returns the context with its own tag. Callers that need a work buffer size query it first and
// pass it through blk afterwards.
RuxsRSEncodeContext_8u* makeEncoder(PageArena& a, const RuxsGFContext_8u* f, int32_t n, int32_t k, uint8_t r) {
    return makeCodecContext(a, ruxsRSEncodeGetSize_8u, ruxsRSEncodeInit_8u, f, n, k, r);
}

// The same order applies as for makeEncoder: first the queries, then blk.
RuxsRSDecodeContext_8u* makeDecoder(PageArena& a, const RuxsGFContext_8u* f, int32_t n, int32_t k, uint8_t r) {
    return makeCodecContext(a, ruxsRSDecodeGetSize_8u, ruxsRSDecodeInit_8u, f, n, k, r);
}

template <typename T>
T* outValue(PageArena& a) {
    // alloc takes bytes even when a type is given, hence sizeof(T) and not 1.
    return a.alloc<T>(sizeof(T));
}

int32_t clampToInt32(int64_t v) {
    // clamp works on int64_t, so the cast that follows cannot change the value: INT32_MIN - 1
    // becomes INT32_MIN.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------------------------------
// The functions
// ---------------------------------------------------------------------------------------

// Element operations: (a[, b | e], r, ctx) with the element checks at kRange and the
// domain check given.
Fn elementOp(const std::string& name, int operands, bool exponent,
             std::function<RuxStatus(uint8_t, uint8_t, int32_t, uint8_t*, const RuxsGFContext_8u*)> f,
             int64_t domainA, int64_t domainB, RuxStatus domainStatus) {
    // Builds the whole entry for one element operation. domainA and domainB name a value of a or b
    // that is an element but is refused with domainStatus, and -1 means there is none. The result
    // pointer and the field always come last.
    Fn fn{name, {}, nullptr, nullptr};
    // 1 and 7 are the valid values, 8 and 255 the refused ones. The default is 1 and not 0, so it
    // is also valid for inversion and logarithm.
    Arg aArg = elementArg("a", {1, kQ - 1}, kQ, kRange, ruxStatusOutOfRange);
    // Zero is added in one of two roles: as a domain fault, or as a further valid value. In the
    // second case it goes in at index 1, so that 1 remains the default.
    if (domainA >= 0) aArg = withVariant(aArg, std::to_string(domainA), kDomain, domainStatus, domainA);
    else aArg.variants.insert(aArg.variants.begin() + 1, {"0", kValid, ruxStatusOk, 0});
    fn.args.push_back(aArg);
    if (operands == 2) {
        // b is ranked one behind a. Both return ruxStatusOutOfRange, so a pair of the two shows
        // that the call is refused but not which operand was looked at first.
        Arg bArg = elementArg("b", {1, kQ - 1}, kQ, kRange + 1, ruxStatusOutOfRange);
        // For division domainB is 0. The pair a = 8, b = 0 must then give ruxStatusOutOfRange,
        // because kRange comes before kDomain.
        if (domainB >= 0) bArg = withVariant(bArg, std::to_string(domainB), kDomain, domainStatus, domainB);
        else bArg.variants.insert(bArg.variants.begin() + 1, {"0", kValid, ruxStatusOk, 0});
        fn.args.push_back(bArg);
    }
    // Negative exponents, 0, the group order 7 and the extremes must all be accepted. Each is run
    // with a = 1: valid variants are not combined with each other, so a = 0 meets only the default
    // exponent 3.
    if (exponent) fn.args.push_back(anyIntArg("e", {3, INT32_MIN, -1, 0, kQ - 1, kQ, INT32_MAX}));
    fn.args.push_back(pointerArg("r"));
    fn.args.push_back(blockArg("ctx", kFieldTag));
    // The number of operands varies, so r and ctx are found from the end of the list, at nargs - 2
    // and nargs - 1.
    const size_t nargs = fn.args.size();
    // Captures values only: the closure is stored in the table and called long after elementOp has
    // returned.
    fn.prepare = [f, operands, exponent, nargs](Call& c) -> Invoke {
        // makeField needs the arena writable and returns a block the library has accepted; blk
        // then puts the variant's tag on it.
        const RuxsGFContext_8u* field = c.blk(nargs - 1, makeField(c.in, kM, kPoly));
        uint8_t* r = c.ptr(nargs - 2, outValue<uint8_t>(c.out));
        const uint8_t a = c.u8(0);
        // Index 1 is b only when there are two operands. Otherwise it is the exponent or the
        // result pointer, whose value must not be read as an element.
        const uint8_t b = operands == 2 ? c.u8(1) : uint8_t{0};
        const int32_t e = exponent ? c.i32(1) : 0;
        // The copies keep the closure independent of the Call, and all operands reach f in one
        // fixed signature whatever the operation takes.
        return [=] { return f(a, b, e, r, field); };
    };
    return fn;
}

// ---------------------------------------------------------------------------------------
// Shard stripes
// ---------------------------------------------------------------------------------------

// Markers for shard-array variants.
constexpr int64_t kNullShard = -8;   // the array's pointer to shard 1 null
// Negative on purpose of the tests for a positive value: those put a foreign byte into the last
// shard, while this marker concerns shard 0 alone.
constexpr int64_t kErasedByte = -9;  // byte 255 in shard 0, which the default erasure list erases

// The stripes are of the code (7, 3) over GF(8) with root element 2; every column is the
// codeword 1 2 3 0 0 1 3 but the last, whose byte 4 is off by one (the stripe's one column
// that is no codeword).
const std::vector<uint8_t> kStripeColumn = {1, 2, 3, 0, 0, 1, 3};

// len: 9 columns (two bytes of a column map) or 1; below 1 refused at rank.
Arg lenArg(int rank) {
    // The default of 9 fills one byte of a column map and begins a second: (9 + 7) / 8 = 2. The
    // longest length tried is 9, since an accepted length needs shards of that many bytes behind
    // it.
    return {"len",
            {{"9", kValid, ruxStatusOk, 9},
             {"1", kValid, ruxStatusOk, 1},
             {"0", rank, ruxStatusOutOfRange, 0},
             {"-1", rank, ruxStatusOutOfRange, -1},
             {std::to_string(INT32_MIN), rank, ruxStatusOutOfRange, INT32_MIN}}};
}

// Bytes per shard for a len variant: itself when valid, else the default 9.
size_t shardBytes(int32_t len) { return len >= 1 ? static_cast<size_t>(len) : 9; }

// An array of shard pointers: valid, null, one of its pointers null (looked at after the
// context's tag); and, when byteRank > 0, a byte outside GF(8) in a shard that is read.
Arg shardsArg(const std::string& name, int byteRank) {
    // At kTag + 50 a null entry loses against a wrong context tag and wins against a bad length:
    // with len = 0 the expected status is still ruxStatusNullPointer.
    Arg a = withVariant(pointerArg(name), "shard 1 null", kTag + 50, ruxStatusNullPointer, kNullShard);
    // 0 is passed for shards the function only writes, the parity of the encoder, whose old
    // content is not checked.
    if (byteRank > 0) {
        // "byte 8" comes first and so represents this rank in the pairs; 255 is run alone.
        a = withVariant(a, "byte 8", byteRank, ruxStatusOutOfRange, 8);
        a = withVariant(a, "byte 255", byteRank, ruxStatusOutOfRange, 255);
    }
    return a;
}

// One shard with the given bytes, in its own allocation and one byte past the arena's
// 16-byte alignment.
uint8_t* shardIn(PageArena& a, const std::vector<uint8_t>& content) {
    // One spare byte goes in front, so the shard starts at an odd address and ends exactly where
    // its allocation ends.
    uint8_t* p = a.alloc(content.size() + 1) + 1;
    std::memcpy(p, content.data(), content.size());
    return p;
}

// Shard i of the stripe of `bytes` columns.
std::vector<uint8_t> stripeShard(size_t i, size_t bytes) {
    // Shard i holds byte i of the column repeated over the whole stripe, so shard 2 is all 3.
    std::vector<uint8_t> s(bytes, kStripeColumn[i]);
    // Only the last column is spoilt: with 9 bytes shard 4 becomes eight zeros and a 1. With one
    // byte the single column is the bad one.
    if (i == 4) s[bytes - 1] ^= 1;
    return s;
}

// The array of shard pointers for argument i, in the input arena, with shard 1's pointer
// null for kNullShard.
template <typename P>
P* const* shardArray(Call& c, size_t i, std::vector<P*> shards) {
    // shards is a copy, so the caller's list keeps its pointer and the shard itself stays
    // allocated. The list must have at least two entries.
    if (c.is(i, kNullShard)) shards[1] = nullptr;
    // The pointers are copied as raw bytes into the input arena, so the array itself is read-only
    // during the call, even when the shards it points to are outputs.
    std::vector<uint8_t> raw(shards.size() * sizeof(P*));
    std::memcpy(raw.data(), shards.data(), raw.size());
    return c.ptr(i, reinterpret_cast<P* const*>(c.in.bytes(raw)));
}

// The work-buffer size a query reports for a context (before any tag variant is applied).
template <typename Ctx>
int32_t bufferSize(RuxStatus(RUXDI_CALL* query)(const Ctx*, int32_t*), const Ctx* ctx) {
    // The context must still have its own tag. After blk has forged it, the query would refuse it
    // and this would abort.
    int32_t size = 0;
    if (query(ctx, &size) != ruxStatusOk || size < 1) std::abort();
    return size;
}

// Adds the six entries for shard arrays: three buffer size queries, then encoding, checking and
// rebuilding. All use the code (7, 3), so there are three data and four parity shards.
void addShardFunctions(std::vector<Fn>& fns) {
    fns.push_back({"ruxsRSEncodeShardsGetBufferSize_8u",
                   {blockArg("ctx", kEncoderTag), pointerArg("size")},
                   [](Call& c) -> Invoke {
                       // The field is made first, since the encoder is initialised over it, and it
                       // keeps its own tag: the only block whose tag is varied is the encoder's.
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       const auto* e = c.blk(0, makeEncoder(c.in, f, 7, 3, 2));
                       int32_t* size = c.ptr(1, outValue<int32_t>(c.out));
                       return [=] { return ruxsRSEncodeShardsGetBufferSize_8u(e, size); };
                   },
                   nullptr});
    // The two queries take the same arguments and differ in the function called, so one body
    // serves both.
    for (const char* name : {"ruxsRSCheckShardsGetBufferSize_8u", "ruxsRSRebuildShardsGetBufferSize_8u"}) {
        // Compared as std::string, since == on two const char pointers would compare addresses.
        // The result is captured by value, because prepare runs after the loop has ended.
        const bool check = std::string(name) == "ruxsRSCheckShardsGetBufferSize_8u";
        fns.push_back({name,
                       {blockArg("ctx", kDecoderTag), pointerArg("size")},
                       [check](Call& c) -> Invoke {
                           const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                           const auto* d = c.blk(0, makeDecoder(c.in, f, 7, 3, 2));
                           int32_t* size = c.ptr(1, outValue<int32_t>(c.out));
                           // Two lambdas have different types, so each branch is turned into an
                           // Invoke to give the conditional operator a common type.
                           return check ? Invoke([=] { return ruxsRSCheckShardsGetBufferSize_8u(d, size); })
                                        : Invoke([=] { return ruxsRSRebuildShardsGetBufferSize_8u(d, size); });
                       },
                       nullptr});
    }

    // Data shards in the input arena, parity shards in the output arena.
    fns.push_back({"ruxsRSEncodeShards_8u",
                   {shardsArg("data", kRange + 1), shardsArg("parity", 0), lenArg(kRange),
                    blockArg("ctx", kEncoderTag), pointerArg("buffer")},
                   [](Call& c) -> Invoke {
                       // The field stays valid in every shard case; the tag variants concern the
                       // codec context alone.
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       const int32_t len = c.i32(2);
                       // When len is refused the shards still have 9 bytes, so the only thing
                       // wrong with the call is its length.
                       const size_t bytes = shardBytes(len);
                       std::vector<const uint8_t*> data;
                       for (size_t i = 0; i < 3; ++i) {
                           std::vector<uint8_t> s(bytes);
                           // Keeps every data byte below 8, an element of GF(8), and makes the
                           // shards differ: shard 2 begins 2, 5, 0.
                           for (size_t j = 0; j < bytes; ++j) s[j] = static_cast<uint8_t>((i + 3 * j) % kQ);
                           // The foreign byte is the last one of the last data shard, so a check
                           // that stops early misses it. The markers in this argument are negative
                           // and do not pass the test for a positive value.
                           if (i == 2 && c.value(0) > 0) s[bytes - 1] = c.u8(0);
                           data.push_back(shardIn(c.in, s));
                       }
                       std::vector<uint8_t*> parity;
                       // The parity shards start as zeros in the output arena, so a refused call
                       // that writes into one of them is caught by the protection or the snapshot.
                       for (size_t i = 0; i < 4; ++i) parity.push_back(shardIn(c.out, std::vector<uint8_t>(bytes, 0)));
                       // Both pointer arrays are inputs; of the parity only the shards behind the
                       // array may be written.
                       const auto* dp = shardArray(c, 0, data);
                       const auto* pp = shardArray(c, 1, parity);
                       // Kept in e with its own tag until the buffer size has been asked for. Only
                       // ep, made below, carries the variant's tag.
                       auto* e = makeEncoder(c.in, f, 7, 3, 2);
                       uint8_t* buf = c.ptr(4, c.out.alloc(static_cast<size_t>(bufferSize(ruxsRSEncodeShardsGetBufferSize_8u,
                                                                                          static_cast<const RuxsRSEncodeContext_8u*>(e)))));
                       const auto* ep = c.blk(3, e);
                       return [=] { return ruxsRSEncodeShards_8u(dp, pp, len, ep, buf); };
                   },
                   nullptr});

    // Every shard in the input arena; a column map of (len + 7) / 8 bytes, or null.
    fns.push_back({"ruxsRSCheckShards_8u",
                   {shardsArg("shards", kRange + 1), lenArg(kRange), pointerArg("badCount"), pointerArg("firstBad"),
                    optionalPointerArg("badMap"), blockArg("ctx", kDecoderTag), pointerArg("buffer")},
                   [](Call& c) -> Invoke {
                       // The stripe has one bad column by design, yet the expected status is Ok: a
                       // column that is no codeword is reported through the outputs and is not an
                       // argument fault.
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       const int32_t len = c.i32(1);
                       const size_t bytes = shardBytes(len);
                       std::vector<const uint8_t*> shards;
                       for (size_t i = 0; i < 7; ++i) {
                           std::vector<uint8_t> s = stripeShard(i, bytes);
                           // Again the last byte of the last shard, here parity shard 6, so the
                           // check has to cover all seven shards over their full length.
                           if (i == 6 && c.value(0) > 0) s[bytes - 1] = c.u8(0);
                           shards.push_back(shardIn(c.in, s));
                       }
                       const auto* sp = shardArray(c, 0, shards);
                       auto* count = c.ptr(2, outValue<int32_t>(c.out));
                       auto* first = c.ptr(3, outValue<int32_t>(c.out));
                       // 9 columns need 2 bytes and 1 column needs 1. The map may also be null; it
                       // is allocated all the same and ptr withholds it.
                       uint8_t* map = c.ptr(4, c.out.alloc((bytes + 7) / 8));
                       // As in the encoder entry, the decoder is queried through d and forged only
                       // when dp is made.
                       auto* d = makeDecoder(c.in, f, 7, 3, 2);
                       uint8_t* buf = c.ptr(6, c.out.alloc(static_cast<size_t>(bufferSize(ruxsRSCheckShardsGetBufferSize_8u,
                                                                                          static_cast<const RuxsRSDecodeContext_8u*>(d)))));
                       const auto* dp = c.blk(5, d);
                       return [=] { return ruxsRSCheckShards_8u(sp, len, count, first, map, dp, buf); };
                   },
                   nullptr});

    // The erased shards in the output arena, the surviving ones in the input arena.
    {
        // 106 and -11 are codes and not positions. 106 asks for a repeated position, and -11
        // stands for position -1, because -1 itself is kAsIs. The other numbers are used as the
        // position directly.
        Arg list{"erasures",
                 {{"positions 0 1 2 3", kValid, ruxStatusOk, kAsIs},
                  {"null", kValid, ruxStatusOk, kNullPtr},
                  {"position 1 twice", kRange + 2, ruxStatusBadArgument, 106},
                  {"position -1", kRange + 2, ruxStatusBadArgument, -11},
                  {"position 7", kRange + 2, ruxStatusBadArgument, 7},
                  {"position INT32_MIN", kRange + 2, ruxStatusBadArgument, INT32_MIN},
                  {"position INT32_MAX", kRange + 2, ruxStatusBadArgument, INT32_MAX}}};
        // The default has to be 2: the faulty positions sit at index 1, and with the default 0 of
        // intArg the list would not be read at all.
        Arg countArg = intArg("count", 0, 4, kRange + 1, ruxStatusBadArgument);
        countArg.variants.insert(countArg.variants.begin(), {"2", kValid, ruxStatusOk, 2});
        // Ranked behind the foreign byte in a surviving shard. Whether it is a fault at all
        // depends on the erasure list, which the generic rule cannot see, so the adjust function
        // below decides.
        Arg shardsA = withVariant(shardsArg("shards", kRange + 3), "byte 255 in shard 0", kRange + 4,
                                  ruxStatusOutOfRange, kErasedByte);
        fns.push_back({"ruxsRSRebuildShards_8u",
                       {list, countArg, shardsA, lenArg(kRange), pointerArg("badCount"), pointerArg("firstBad"),
                        blockArg("ctx", kDecoderTag), pointerArg("buffer")},
                       [](Call& c) -> Invoke {
                           const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                           // Six entries, although at most four may be used, so that a refused
                           // count of 5 still has five real positions behind it.
                           std::vector<int32_t> pos = {0, 1, 2, 3, 4, 5};
                           // Position 0 is absent from this list, so shard 0 is then a surviving
                           // shard.
                           if (c.value(0) == 106) pos = {1, 1, 2, 3, 4, 5};
                           else if (c.value(0) != kAsIs && c.value(0) != kNullPtr) pos[1] = c.i32(0) == -11 ? -1 : c.i32(0);
                           // The list is copied as bytes into the input arena, so the function
                           // cannot alter it unnoticed.
                           const std::vector<uint8_t> raw(reinterpret_cast<uint8_t*>(pos.data()),
                                                          reinterpret_cast<uint8_t*>(pos.data()) + pos.size() * sizeof(int32_t));
                           const auto* er = reinterpret_cast<const int32_t*>(c.ptr(0, c.in.bytes(raw)));
                           const int32_t count = c.i32(1);
                           const int32_t len = c.i32(3);
                           const size_t bytes = shardBytes(len);
                           // Shards the list names go with the outputs: they are the only ones
                           // a call may write.
                           std::vector<bool> erased(7, false);
                           // For a null list or a count that is 0 or out of range nothing counts
                           // as erased and all shards stay in the read-only arena. Positions
                           // outside 0 ... 6 are skipped, since they have no shard.
                           if (!c.is(0, kNullPtr) && count >= 1 && count <= 4)
                               for (int32_t i = 0; i < count; ++i)
                                   if (pos[static_cast<size_t>(i)] >= 0 && pos[static_cast<size_t>(i)] < 7)
                                       erased[static_cast<size_t>(pos[static_cast<size_t>(i)])] = true;
                           // Pointers to writable bytes throughout, as the function's signature
                           // wants, although the surviving shards are protected during the call.
                           std::vector<uint8_t*> shards;
                           for (size_t i = 0; i < 7; ++i) {
                               std::vector<uint8_t> s = stripeShard(i, bytes);
                               // Shard 6 is named by none of the lists, so it is always a
                               // surviving shard and its bytes have to be checked.
                               if (i == 6 && c.value(2) > 0) s[bytes - 1] = c.u8(2);
                               // With the default list and count shard 0 is erased: the call must
                               // succeed in spite of this byte and may write over it.
                               if (i == 0 && c.is(2, kErasedByte)) s[bytes - 1] = 255;
                               shards.push_back(shardIn(erased[i] ? c.out : c.in, s));
                           }
                           const auto* sp = shardArray(c, 2, shards);
                           auto* bad = c.ptr(4, outValue<int32_t>(c.out));
                           auto* first = c.ptr(5, outValue<int32_t>(c.out));
                           // The buffer size comes from the rebuild query, which needs the decoder
                           // before its tag is forged.
                           auto* d = makeDecoder(c.in, f, 7, 3, 2);
                           uint8_t* buf = c.ptr(7, c.out.alloc(static_cast<size_t>(bufferSize(ruxsRSRebuildShardsGetBufferSize_8u,
                                                                                              static_cast<const RuxsRSDecodeContext_8u*>(d)))));
                           const auto* dp = c.blk(6, d);
                           return [=] { return ruxsRSRebuildShards_8u(er, count, sp, len, bad, first, dp, buf); };
                       },
                       [](const Call& c, RuxStatus) {
                           // A null list or a count of 0 means no erasures: the count and the
                           // positions are not examined then. Position faults sit at index 1
                           // (the repeat at 0 and 1), read only when the count is 2 or more. An
                           // erased shard's old bytes are not examined: byte 255 in shard 0 is
                           // a fault only when the list does not erase shard 0.
                           const bool listUsed = !c.is(0, kNullPtr) && c.value(1) != 0;
                           // Mirrors the bounds 0 and 4 of the count argument; a change of the
                           // code's n - k has to be made in both places.
                           const bool countOk = c.value(1) >= 0 && c.value(1) <= 4;
                           // An out-of-range count also switches position faults off here. That
                           // does no harm, since the count's own fault has the lower rank, 301
                           // against 302, and wins.
                           const bool positionsRead = listUsed && countOk && c.value(1) >= 2;
                           // Each list but the repeated one begins with position 0, so one usable
                           // entry is enough to erase shard 0.
                           const bool shard0Erased = listUsed && countOk && c.value(0) != 106;
                           // The same search as genericExpectation, with the faults left out that
                           // the function does not get to see.
                           const Variant* first = nullptr;
                           for (size_t i = 0; i < c.v.size(); ++i) {
                               const Variant* x = c.v[i];
                               // Indexes 0, 1 and 2 are the list, the count and the shards. For
                               // the default list with byte 255 in shard 0 the shard fault is
                               // skipped, no fault is left and Ok is expected.
                               if (x->rank == kValid || (i == 0 && !positionsRead) || (i == 1 && !listUsed) ||
                                   (i == 2 && x->value == kErasedByte && shard0Erased))
                                   continue;
                               // Strictly less, so among equal ranks the earlier argument stays.
                               if (first == nullptr || x->rank < first->rank) first = x;
                           }
                           return first == nullptr ? ruxStatusOk : first->status;
                       }});
    }
}

// Returns a newly built table with an entry for each function. Building it allocates no blocks;
// they come into being when runCase calls prepare. Entries may be looked up by name afterwards, as
// the loop over the root element does, so names must be unique.
std::vector<Fn> functions() {
    std::vector<Fn> fns;

    // -- Field sizing and initialisation ------------------------------------------------
    fns.push_back({"ruxsGFGetSize_8u",
                   {intArg("m", 1, 8, kRange, ruxStatusOutOfRange), pointerArg("size")},
                   [](Call& c) -> Invoke {
                       // The size goes into the output arena, where a refused call that stores a
                       // size would fault.
                       int32_t* size = c.ptr(1, outValue<int32_t>(c.out));
                       const int32_t m = c.i32(0);
                       return [=] { return ruxsGFGetSize_8u(m, size); };
                   },
                   nullptr});

    {
        // The values 1, 2 and 3 are codes that prepare turns into coefficient arrays. They are
        // positive and so cannot be confused with kAsIs or kNullPtr.
        Arg coeffs = pointerArg("coeffs");
        coeffs = withVariant(coeffs, "leading coefficient 0", kRange + 1, ruxStatusBadArgument, 1);
        coeffs = withVariant(coeffs, "a coefficient 2", kRange + 2, ruxStatusBadArgument, 2);
        // Irreducibility is ranked last, at kDomain: it can be judged only once degree and
        // coefficients have been accepted.
        coeffs = withVariant(coeffs, "reducible", kDomain, ruxStatusBadArgument, 3);
        Arg mArg = intArg("m", 1, 8, kRange, ruxStatusOutOfRange);
        // 3 takes the place of the default 1, because at degree 1 there is no reducible polynomial
        // and the "reducible" variant would be no fault.
        mArg.variants.insert(mArg.variants.begin(), {"3", kValid, ruxStatusOk, 3});
        fns.push_back({"ruxsGFInit_8u",
                       {mArg, coeffs, pointerArg("ctx")},
                       [](Call& c) -> Invoke {
                           const int32_t m = c.i32(0);
                           // Each valid m needs an irreducible polynomial of its own degree: x + 1
                           // for 1, 0x11D for 8 and x^3 + x + 1 for 3.
                           const int poly = m == 1 ? 0x3 : m == 8 ? 0x11D : 0xB;
                           // A refused m still gets a proper polynomial of degree 3, so that m is
                           // the only fault.
                           const int32_t deg = (m >= 1 && m <= 8) ? m : 3;
                           std::vector<uint8_t> co(9, 0);
                           for (int32_t i = 0; i <= deg; ++i) co[static_cast<size_t>(i)] = static_cast<uint8_t>((poly >> i) & 1);
                           // Clears the coefficient of x^deg, so the polynomial no longer has the
                           // degree m announces.
                           if (c.value(1) == 1) co[static_cast<size_t>(deg)] = 0;
                           if (c.value(1) == 2) co[0] = 2;
                           if (c.value(1) == 3) {  // x^deg, reducible for deg >= 2
                               std::fill(co.begin(), co.end(), 0);
                               co[static_cast<size_t>(deg)] = 1;
                           }
                           const uint8_t* cp = c.ptr(1, c.in.bytes(co));
                           int32_t size = 0;
                           // The block always has the size for m = 8, so it is large enough for
                           // every valid m and exists for a refused one as well.
                           ruxsGFGetSize_8u(8, &size);
                           auto* ctx = c.ptr(2, c.out.alloc<RuxsGFContext_8u>(static_cast<size_t>(size)));
                           return [=] { return ruxsGFInit_8u(m, cp, ctx); };
                       },
                       [](const Call& c, RuxStatus generic) {
                           // Every polynomial of degree 1 is irreducible.
                           if (generic == ruxStatusBadArgument && c.value(1) == 3 && c.i32(0) == 1 &&
                               c.v[2]->rank == kValid)
                               return ruxStatusOk;
                           return generic;
                       }});
    }

    // -- Element operations ---------------------------------------------------------------
    auto two = [](RuxStatus(RUXDI_CALL * op)(uint8_t, uint8_t, uint8_t*, const RuxsGFContext_8u*)) {
        // Fits a function of two operands to the five-parameter form elementOp expects by dropping
        // the exponent. op is a function pointer held by value, so the closure stays usable when
        // it is kept in the table.
        return [op](uint8_t a, uint8_t b, int32_t, uint8_t* r, const RuxsGFContext_8u* f) { return op(a, b, r, f); };
    };
    auto one = [](RuxStatus(RUXDI_CALL * op)(uint8_t, uint8_t*, const RuxsGFContext_8u*)) {
        // Here both b and the exponent are dropped.
        return [op](uint8_t a, uint8_t, int32_t, uint8_t* r, const RuxsGFContext_8u* f) { return op(a, r, f); };
    };
    // With -1 for both domains the status behind them is not used by any variant.
    fns.push_back(elementOp("ruxsGFAdd_8u", 2, false, two(ruxsGFAdd_8u), -1, -1, ruxStatusOk));
    fns.push_back(elementOp("ruxsGFSub_8u", 2, false, two(ruxsGFSub_8u), -1, -1, ruxStatusOk));
    fns.push_back(elementOp("ruxsGFMul_8u", 2, false, two(ruxsGFMul_8u), -1, -1, ruxStatusOk));
    // Zero is refused as the divisor b alone; as the dividend a it is one of the valid variants.
    fns.push_back(elementOp("ruxsGFDiv_8u", 2, false, two(ruxsGFDiv_8u), -1, 0, ruxStatusDivideByZero));
    fns.push_back(elementOp("ruxsGFNeg_8u", 1, false, one(ruxsGFNeg_8u), -1, -1, ruxStatusOk));
    // Zero has no inverse, so here it is the domain fault of a.
    fns.push_back(elementOp("ruxsGFInv_8u", 1, false, one(ruxsGFInv_8u), 0, -1, ruxStatusDivideByZero));
    fns.push_back(elementOp("ruxsGFExpAlpha_8u", 1, false, one(ruxsGFExpAlpha_8u), -1, -1, ruxStatusOk));
    // Zero is no power of alpha and is refused as well, but with ruxStatusBadArgument, where
    // inversion gives ruxStatusDivideByZero.
    fns.push_back(elementOp("ruxsGFLogAlpha_8u", 1, false, one(ruxsGFLogAlpha_8u), 0, -1, ruxStatusBadArgument));
    fns.push_back(elementOp("ruxsGFPow_8u", 1, true,
                            [](uint8_t a, uint8_t, int32_t e, uint8_t* r, const RuxsGFContext_8u* f) {
                                // The exponent moves from fourth place in the common form to
                                // second in the call.
                                return ruxsGFPow_8u(a, e, r, f);
                            },
                            -1, -1, ruxStatusOk));

    // -- Polynomial object ---------------------------------------------------------------
    fns.push_back({"ruxsPolyGFGetSize_8u",
                   {intArg("d", 0, rux::kPolyMaxDegree, kRange, ruxStatusBadArgument), pointerArg("size")},
                   [](Call& c) -> Invoke {
                       int32_t* size = c.ptr(1, outValue<int32_t>(c.out));
                       // The largest valid degree can be tried at no cost, since this function is
                       // given no block.
                       const int32_t d = c.i32(0);
                       return [=] { return ruxsPolyGFGetSize_8u(d, size); };
                   },
                   nullptr});
    {
        // The block is as large as the largest degree here that needs no storage beyond
        // coefficient 0: only the header and coefficient 0 are written.
        Arg dArg = intArg("d", 0, rux::kPolyMaxDegree, kNull + 50, ruxStatusBadArgument);
        // Goes in at index 1, so degree 0 remains the default. 5 is the degree the block in
        // prepare is sized for.
        dArg.variants.insert(dArg.variants.begin() + 1, {"5", kValid, ruxStatusOk, 5});
        // The degree is ranked kNull + 50, before the field's tag: d = -1 together with a wrong
        // tag gives ruxStatusBadArgument, and a null pointer still comes before both.
        fns.push_back({"ruxsPolyGFInit_8u",
                       {blockArg("field", kFieldTag), dArg, pointerArg("poly")},
                       [](Call& c) -> Invoke {
                           const RuxsGFContext_8u* f = c.blk(0, makeField(c.in, kM, kPoly));
                           const int32_t d = c.i32(1);
                           auto* p = c.ptr(2, c.out.alloc<RuxsPolyGF_8u>(static_cast<size_t>(rux::polySize(5))));
                           // The block is raw memory without a tag: initialisation has to accept
                           // any content, so poly has a null variant and no tag variants.
                           return [=] { return ruxsPolyGFInit_8u(f, d, p); };
                       },
                       nullptr});
    }
    fns.push_back({"ruxsPolyGFSetCoeffs_8u",
                   {pointerArg("coeffs"), intArg("d", 0, 4, kRange, ruxStatusBadArgument), blockArg("poly", kPolyTag)},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       // Five coefficients serve the largest valid degree, 4; smaller degrees read
                       // a leading part of them.
                       const uint8_t* co = c.ptr(0, c.in.bytes({1, 2, 3, 4, 5}));
                       const int32_t d = c.i32(1);
                       // Capacity 5 is what makes d = 4 the last valid degree and d = 5 a fault.
                       // The old content 6x + 7 lets the snapshot show whether a refused call has
                       // changed the polynomial.
                       auto* p = c.blk(2, makePoly(c.out, f, 5, {7, 6}));
                       return [=] { return ruxsPolyGFSetCoeffs_8u(co, d, p); };
                   },
                   nullptr});
    fns.push_back({"ruxsPolyGFSetDegree_8u",
                   {intArg("d", 0, 4, kRange, ruxStatusBadArgument), blockArg("poly", kPolyTag)},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       const int32_t d = c.i32(0);
                       // The stored degree is 2 in a block for degree 4, so the valid variants
                       // cover both lowering the degree to 0 and raising it to the limit.
                       auto* p = c.blk(1, makePoly(c.out, f, 5, {7, 6, 5}));
                       return [=] { return ruxsPolyGFSetDegree_8u(d, p); };
                   },
                   nullptr});
    fns.push_back({"ruxsPolyGFGetRef_8u",
                   {optionalPointerArg("coeffs"), optionalPointerArg("degree"), optionalPointerArg("field"),
                    blockArg("poly", kPolyTag)},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       // The results are pointers themselves, so each output is a slot in the
                       // arena that holds a pointer.
                       auto** co = c.ptr(0, outValue<uint8_t*>(c.out));
                       auto* deg = c.ptr(1, outValue<int32_t>(c.out));
                       auto** fp = c.ptr(2, outValue<const RuxsGFContext_8u*>(c.out));
                       // The polynomial is the one argument GetRef writes nothing into, but
                       // its storage is handed out writable, so it lives with the outputs.
                       auto* p = c.blk(3, makePoly(c.out, f, 3, {1, 2}));
                       return [=] { return ruxsPolyGFGetRef_8u(co, deg, fp, p); };
                   },
                   nullptr});
    fns.push_back({"ruxsPolyGFCopy_8u",
                   {blockArg("src", kPolyTag), withVariant(blockArg("dst", kPolyTag), "capacity short", kRange,
                                                          ruxStatusCapacityTooSmall, kShort)},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       // Stored degree 4, normalised degree 2: capacity 3 suffices.
                       const auto* s = c.blk(0, makePoly(c.in, f, 5, {1, 2, 3, 0, 0}));
                       // kShort gives a capacity of 2, one less than the three coefficients left
                       // after the leading zeros are dropped.
                       auto* d = destPoly(c, 1, f, 3);
                       return [=] { return ruxsPolyGFCopy_8u(s, d); };
                   },
                   nullptr});

    // -- Polynomial arithmetic -------------------------------------------------------------
    auto shortDest = [](const std::string& name) {
        // kRange + 5 places the capacity check before the look at the coefficients at kRange + 50:
        // a multiplication with both faults must return ruxStatusCapacityTooSmall.
        return withVariant(blockArg(name, kPolyTag), "capacity short", kRange + 5, ruxStatusCapacityTooSmall, kShort);
    };
    // lookedUp tells whether the function refuses a coefficient that is no field element. Where it
    // is false the table makes no such claim, and the variant is left out.
    auto source = [](const std::string& name, bool lookedUp) {
        Arg a = blockArg(name, kPolyTag);
        // The label names the value sourcePoly uses for GF(8), where q is 8.
        if (lookedUp) a = withVariant(a, "coefficient 8", kRange + 50, ruxStatusOutOfRange, kForeignCoeff);
        return a;
    };
    for (const char* name : {"ruxsPolyGFAdd_8u", "ruxsPolyGFSub_8u", "ruxsPolyGFMul_8u"}) {
        const bool mul = std::string(name) == "ruxsPolyGFMul_8u";
        // The three functions share one signature, so the choice is made once and op is captured
        // as a plain function pointer.
        const auto op = mul ? ruxsPolyGFMul_8u : std::string(name) == "ruxsPolyGFAdd_8u" ? ruxsPolyGFAdd_8u : ruxsPolyGFSub_8u;
        // Only multiplication gets the foreign coefficient variants, through the flag passed to
        // source.
        fns.push_back({name,
                       {source("a", mul), source("b", mul), shortDest("r")},
                       [mul, op](Call& c) -> Invoke {
                           const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                           const auto* a = sourcePoly(c, 0, f, {1, 2, 3, 4});  // stored degree 3
                           const auto* b = sourcePoly(c, 1, f, {5, 6, 7});     // stored degree 2
                           // The product of degrees 3 and 2 has degree 5 and needs 6 coefficients;
                           // the sum needs max(3, 2) + 1 = 4.
                           auto* r = destPoly(c, 2, f, mul ? 6 : 4);
                           return [=] { return op(a, b, r); };
                       },
                       nullptr});
    }
    for (const char* name : {"ruxsPolyGFShlC_8u", "ruxsPolyGFShrC_8u"}) {
        const bool left = std::string(name) == "ruxsPolyGFShlC_8u";
        // Source of stored degree 3. The destination has the capacity the result needs
        // (deg src + n + 1, or deg src - n + 1 and at least 1), or one less where that
        // leaves at least 1. A left shift beyond 2 overflows even a destination of 6.
        Arg nArg = left ? intArg("n", 0, 2, kRange, ruxStatusNegativeShift)
                        : intArg("n", 0, INT32_MAX, kRange, ruxStatusNegativeShift);
        // intArg gives one status to everything out of range, but a left shift that is too large
        // fails for lack of room and not for its sign. So 3 and INT32_MAX are changed to
        // ruxStatusCapacityTooSmall, while -1 and INT32_MIN keep ruxStatusNegativeShift.
        if (left) {
            for (auto& v : nArg.variants)
                if (v.value > 2) {
                    // The separate rank also gives each kind of fault its own representative in
                    // the pairs, -1 for one and 3 for the other.
                    v.rank = kRange + 1;
                    v.status = ruxStatusCapacityTooSmall;
                }
        }
        fns.push_back({name,
                       {blockArg("src", kPolyTag), nArg, shortDest("dst")},
                       [left](Call& c) -> Invoke {
                           const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                           const auto* s = sourcePoly(c, 0, f, {1, 2, 3, 4});
                           const int32_t n = c.i32(1);
                           // For a source of degree 3 these are the right shifts that leave at
                           // least one coefficient.
                           const bool inRange = n >= 0 && n <= 3;
                           // Left by 2 needs 4 + 2 = 6, and a refused left shift gets 6 as well,
                           // one short of the 7 that n = 3 would need. Right by 3 needs 1, and
                           // larger or negative shifts get 1.
                           const int32_t tight = left ? (n >= 0 && n <= 2 ? 4 + n : 6) : (inRange ? 4 - n : 1);
                           // The lower limit of 1 keeps makePoly from being asked for degree -1: a
                           // right shift by 3 has tight = 1 and cannot be made shorter.
                           const int32_t cap = c.is(2, kShort) ? std::max(1, tight - 1) : tight;
                           // destPoly is not used here, since it would subtract the missing
                           // coefficient without that limit.
                           auto* d = c.blk(2, makePoly(c.out, f, cap, {0}));
                           return left ? Invoke([=] { return ruxsPolyGFShlC_8u(s, n, d); })
                                       : Invoke([=] { return ruxsPolyGFShrC_8u(s, n, d); });
                       },
                       [left](const Call& c, RuxStatus generic) {
                           // A right shift past the degree fits a destination of capacity 1.
                           if (!left && generic == ruxStatusCapacityTooSmall && c.value(1) > 3) return ruxStatusOk;
                           return generic;
                       }});
    }
    fns.push_back({"ruxsPolyGFDerive_8u",
                   {blockArg("src", kPolyTag), shortDest("dst")},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       const auto* s = sourcePoly(c, 0, f, {1, 2, 3, 4});
                       // The derivative of degree 3 has at most degree 2, so 3 coefficients are
                       // enough and 2 are refused.
                       auto* d = destPoly(c, 1, f, 3);  // capacity deg src suffices
                       return [=] { return ruxsPolyGFDerive_8u(s, d); };
                   },
                   nullptr});
    // x is checked at kRange, before the coefficients of p at kRange + 50. Both give
    // ruxStatusOutOfRange, so the status alone does not show the order.
    fns.push_back({"ruxsPolyGFValue_8u",
                   {source("p", true), elementArg("x", {0, kQ - 1}, kQ, kRange, ruxStatusOutOfRange), pointerArg("result")},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       const auto* p = sourcePoly(c, 0, f, {1, 2, 3});
                       const uint8_t x = c.u8(1);
                       uint8_t* r = c.ptr(2, outValue<uint8_t>(c.out));
                       return [=] { return ruxsPolyGFValue_8u(p, x, r); };
                   },
                   nullptr});
    // The quotient's capacity is ranked before the remainder's. The status is the same for both,
    // so here too a pair only shows that the call is refused.
    fns.push_back({"ruxsPolyGFDiv_8u",
                   {source("a", true), source("b", true),
                    withVariant(blockArg("q", kPolyTag), "capacity short", kRange + 5, ruxStatusCapacityTooSmall, kShort),
                    withVariant(blockArg("r", kPolyTag), "capacity short", kRange + 6, ruxStatusCapacityTooSmall, kShort)},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       // Dividing degree 4 by degree 2 leaves a quotient of degree 2, hence
                       // capacity 3 for q.
                       const auto* a = sourcePoly(c, 0, f, {1, 2, 3, 4, 5});  // degree 4
                       const auto* b = sourcePoly(c, 1, f, {3, 1, 1});        // degree 2
                       auto* q = destPoly(c, 2, f, 3);
                       // The remainder is expected to need as many coefficients as the divisor
                       // has, 3, although its degree is below 2: the short variant with room for 2
                       // must be refused.
                       auto* r = destPoly(c, 3, f, 3);
                       return [=] { return ruxsPolyGFDiv_8u(a, b, q, r); };
                   },
                   nullptr});
    fns.push_back({"ruxsPolyGFMod_8u",
                   {source("a", true), source("b", true), shortDest("r")},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       const auto* a = sourcePoly(c, 0, f, {1, 2, 3, 4, 5});
                       const auto* b = sourcePoly(c, 1, f, {3, 1, 1});
                       // The same demand as for the remainder of the division: room for 3, and 2
                       // is refused.
                       auto* r = destPoly(c, 2, f, 3);
                       return [=] { return ruxsPolyGFMod_8u(a, b, r); };
                   },
                   nullptr});
    // The mismatch of fields is ranked last, at kRange + 60. A short destination or a foreign
    // coefficient in a is therefore reported before it.
    fns.push_back({"ruxsPolyGFGCD_8u",
                   {source("a", true),
                    withVariant(source("b", true), "over GF(16)", kRange + 60, ruxStatusBadArgument, kOtherField),
                    shortDest("dst")},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       const auto* a = sourcePoly(c, 0, f, {1, 0, 1, 1});  // x^3 + x^2 + 1
                       // The other field is GF(16) from x^4 + x + 1. The coefficients 1, 1, 1 are
                       // elements of both fields, so the difference of the fields is the only
                       // fault.
                       const RuxsGFContext_8u* fb = c.is(1, kOtherField) ? makeField(c.in, 4, 0x13) : f;
                       const auto* b = sourcePoly(c, 1, fb, {1, 1, 1});    // degree 2
                       // A common divisor cannot have a higher degree than the smaller operand:
                       // min(3, 2) + 1 = 3 coefficients.
                       auto* d = destPoly(c, 2, f, 3);                     // min(stored) + 1
                       return [=] { return ruxsPolyGFGCD_8u(a, b, d); };
                   },
                   nullptr});
    fns.push_back({"ruxsPolyGFRoots_8u",
                   {source("poly", true), pointerArg("roots"), pointerArg("rootCount")},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       const auto* p = sourcePoly(c, 0, f, {6, 5, 1});  // degree 2: room for 2 roots
                       // A polynomial of degree 2 has at most 2 roots in a field, so two bytes
                       // hold every possible answer and a third would be written past the
                       // allocation.
                       uint8_t* roots = c.ptr(1, c.out.alloc(2));
                       auto* count = c.ptr(2, outValue<int32_t>(c.out));
                       return [=] { return ruxsPolyGFRoots_8u(p, roots, count); };
                   },
                   nullptr});
    // The coefficient check is about 0 and 1 and not about membership: the polynomial lies over
    // GF(8), where 2 is an element and must still be refused.
    fns.push_back({"ruxsPolyGFIrreducible_8u",
                   {withVariant(blockArg("poly", kPolyTag), "coefficient 2", kRange, ruxStatusOutOfRange, kNonBinary),
                    pointerArg("isIrreducible")},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       // x^4 + x + 1; the non-binary variant turns its constant term into 2.
                       const auto* p = sourcePoly(c, 0, f, {1, 1, 0, 0, 1});
                       auto* flag = c.ptr(1, outValue<int32_t>(c.out));
                       return [=] { return ruxsPolyGFIrreducible_8u(p, flag); };
                   },
                   nullptr});
    {
        Arg polyArg = withVariant(blockArg("poly", kPolyTag), "coefficient 2", kRange, ruxStatusOutOfRange, kNonBinary);
        // Ranked behind the coefficient check. Both are variants of the same argument, so the
        // sweep never combines them.
        polyArg = withVariant(polyArg, "degree 33", kRange + 1, ruxStatusOutOfRange, kHighDegree);
        fns.push_back({"ruxsPolyGFPrimitive_8u",
                       {polyArg, anyIntArg("knownIrreducible", {1, 0, 2, INT32_MIN, INT32_MAX}), pointerArg("isPrimitive")},
                       [](Call& c) -> Invoke {
                           // The field is GF(2) here, so 2 lies outside the field as well as being
                           // non-binary.
                           const RuxsGFContext_8u* f = makeField(c.in, 1, 0x3);
                           std::vector<uint8_t> co = {1, 1, 0, 0, 1};  // x^4 + x + 1
                           if (c.is(0, kHighDegree)) {  // x^33 + 1
                               // Degree 33 needs 34 coefficients; sourcePoly sizes the block from
                               // the list, so the larger polynomial gets a larger block without
                               // further change.
                               co.assign(34, 0);
                               co[0] = 1;
                               co[33] = 1;
                           }
                           const auto* p = sourcePoly(c, 0, f, co);
                           // Any number is accepted as the flag, with no range to check. The
                           // polynomial is irreducible, so the claim 1 makes is true.
                           const int32_t known = c.i32(1);
                           auto* flag = c.ptr(2, outValue<int32_t>(c.out));
                           return [=] { return ruxsPolyGFPrimitive_8u(p, known, flag); };
                       },
                       nullptr});
    }

    // -- Reed-Solomon contexts -------------------------------------------------------------
    // n and k: n in its range, k given relative to n ("k = 1", "k = n - 1", one outside
    // each side, the extremes).
    auto kArg = [](int rank) {
        // The bounds of k depend on n, which is not known when the table is built. The codes 1001
        // to 1004 therefore name a relation to n that kValue resolves in prepare; the extremes are
        // passed as they are.
        return Arg{"k",
                   {{"1", kValid, ruxStatusOk, 1001},
                    {"n-1", kValid, ruxStatusOk, 1002},
                    {"0", rank, ruxStatusOutOfRange, 1003},
                    {"n", rank, ruxStatusOutOfRange, 1004},
                    {std::to_string(INT32_MIN), rank, ruxStatusOutOfRange, INT32_MIN},
                    {std::to_string(INT32_MAX), rank, ruxStatusOutOfRange, INT32_MAX}}};
    };
    // Turns a code into k for the n of the case: with n = 7, 1002 gives 6 and 1004 gives 7. A code
    // that is missing here would be passed on as a plain number.
    auto kValue = [](int64_t code, int32_t n) -> int32_t {
        if (code == 1001) return 1;
        // n may itself be a refused extreme. The subtraction is made in 64 bits, so INT32_MIN - 1
        // does not overflow and is clamped back to INT32_MIN.
        if (code == 1002) return clampToInt32(int64_t{n} - 1);
        if (code == 1003) return 0;
        if (code == 1004) return n;
        return static_cast<int32_t>(code);
    };
    for (const char* name : {"ruxsRSEncodeGetSize_8u", "ruxsRSDecodeGetSize_8u"}) {
        const bool enc = std::string(name) == "ruxsRSEncodeGetSize_8u";
        // n is checked before k and both give ruxStatusOutOfRange. The default n of 2 makes k = 1
        // the only valid dimension, so the variants "1" and "n-1" coincide.
        fns.push_back({name,
                       {intArg("n", 2, 255, kRange, ruxStatusOutOfRange), kArg(kRange + 1), pointerArg("size")},
                       [enc, kValue](Call& c) -> Invoke {
                           const int32_t n = c.i32(0);
                           const int32_t k = kValue(c.value(1), n);
                           int32_t* size = c.ptr(2, outValue<int32_t>(c.out));
                           return enc ? Invoke([=] { return ruxsRSEncodeGetSize_8u(n, k, size); })
                                      : Invoke([=] { return ruxsRSDecodeGetSize_8u(n, k, size); });
                       },
                       nullptr});
    }
    for (const char* name : {"ruxsRSEncodeInit_8u", "ruxsRSDecodeInit_8u"}) {
        const bool enc = std::string(name) == "ruxsRSEncodeInit_8u";
        // Over GF(8) a code can be at most 7 long, one less than the number of elements.
        Arg nArg = intArg("n", 2, kQ - 1, kRange, ruxStatusOutOfRange);
        // 255 is a length the sizing functions accept, but it is too long for this field, so only
        // a check against the field can refuse it.
        nArg.variants.push_back({"255", kRange, ruxStatusOutOfRange, 255});
        // The field's tag is ranked before the ranges although the field comes third in the list:
        // a wrong tag with n = 1 gives ruxStatusContextMismatch.
        fns.push_back({name,
                       {nArg, kArg(kRange + 2), blockArg("field", kFieldTag),
                        elementArg("root", {1, 2, kQ - 1}, kQ, kRange + 3, ruxStatusBadArgument),
                        pointerArg("ctx")},
                       [enc, kValue](Call& c) -> Invoke {
                           const int32_t n = c.i32(0);
                           const int32_t k = kValue(c.value(1), n);
                           const RuxsGFContext_8u* f = c.blk(2, makeField(c.in, kM, kPoly));
                           const uint8_t root = c.u8(3);
                           int32_t size = 0;
                           // One size, the encoder's for (255, 1), serves both functions and every
                           // n and k, so refused combinations, for which no size could be asked,
                           // have a block too.
                           ruxsRSEncodeGetSize_8u(255, 1, &size);
                           auto* block = c.ptr(4, c.out.alloc(static_cast<size_t>(size)));
                           return enc ? Invoke([=] {
                               return ruxsRSEncodeInit_8u(n, k, f, root, reinterpret_cast<RuxsRSEncodeContext_8u*>(block));
                           })
                                      : Invoke([=] {
                                            return ruxsRSDecodeInit_8u(n, k, f, root,
                                                                       reinterpret_cast<RuxsRSDecodeContext_8u*>(block));
                                        });
                       },
                       nullptr});
    }
    // Root element 0 is refused too.
    for (auto& fn : fns)
        if (fn.name == "ruxsRSEncodeInit_8u" || fn.name == "ruxsRSDecodeInit_8u")
            fn.args[3].variants.push_back({"0", kRange + 3, ruxStatusBadArgument, 0});

    fns.push_back({"ruxsRSEncodeGetBufferSize_8u",
                   {blockArg("ctx", kEncoderTag), pointerArg("size")},
                   [](Call& c) -> Invoke {
                       const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                       // The context is complete before its tag is changed, so a refusal can come
                       // from the tag alone.
                       const auto* e = c.blk(0, makeEncoder(c.in, f, 7, 3, 2));
                       int32_t* size = c.ptr(1, outValue<int32_t>(c.out));
                       return [=] { return ruxsRSEncodeGetBufferSize_8u(e, size); };
                   },
                   nullptr});
    for (const char* name : {"ruxsRSDecodeBMGetBufferSize_8u", "ruxsRSDecodeEEGetBufferSize_8u"}) {
        // Chooses between the two queries when the closure is made; the work buffers of the two
        // decoders have separate size functions.
        const bool bm = std::string(name) == "ruxsRSDecodeBMGetBufferSize_8u";
        fns.push_back({name,
                       {blockArg("ctx", kDecoderTag), pointerArg("size")},
                       [bm](Call& c) -> Invoke {
                           const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                           const auto* d = c.blk(0, makeDecoder(c.in, f, 7, 3, 2));
                           int32_t* size = c.ptr(1, outValue<int32_t>(c.out));
                           return bm ? Invoke([=] { return ruxsRSDecodeBMGetBufferSize_8u(d, size); })
                                     : Invoke([=] { return ruxsRSDecodeEEGetBufferSize_8u(d, size); });
                       },
                       nullptr});
    }

    // -- Encoding and decoding -----------------------------------------------------------
    {
        // The positive values are the foreign byte itself, which prepare writes into the message.
        Arg msg = pointerArg("message");
        msg = withVariant(msg, "byte 8", kRange, ruxStatusOutOfRange, 8);
        msg = withVariant(msg, "byte 255", kRange, ruxStatusOutOfRange, 255);
        fns.push_back({"ruxsRSEncode_8u",
                       {msg, pointerArg("codeword"), blockArg("ctx", kEncoderTag), pointerArg("buffer")},
                       [](Call& c) -> Invoke {
                           const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                           std::vector<uint8_t> m = {1, 2, 3};
                           // The last byte of the message is replaced, so the check has to read
                           // all three.
                           if (c.value(0) > 0) m[2] = c.u8(0);
                           const uint8_t* msgp = c.ptr(0, c.in.bytes(m));
                           // The codeword is seven bytes in the output arena and must stay
                           // untouched when the message is refused.
                           uint8_t* cw = c.ptr(1, c.out.alloc(7));
                           const auto* e = c.blk(2, makeEncoder(c.in, f, 7, 3, 2));
                           // The size is fixed for (7, 3) and not taken from the query. If
                           // encoding comes to need a larger buffer, this number has to follow.
                           uint8_t* buf = c.ptr(3, c.out.alloc(11));
                           return [=] { return ruxsRSEncode_8u(msgp, cw, e, buf); };
                       },
                       nullptr});
    }
    // The decoders, and the same with the errata positions reported (two more outputs
    // after the codeword, checked with the other pointers).
    for (const char* name : {"ruxsRSDecodeBM_8u", "ruxsRSDecodeEE_8u", "ruxsRSDecodeBMPositions_8u",
                             "ruxsRSDecodeEEPositions_8u"}) {
        // The name decides two things: which of the two algorithms is called, and whether the two
        // reporting arguments are present.
        const std::string fn = name;
        const bool bm = fn.find("BM") != std::string::npos;
        const bool reports = fn.find("Positions") != std::string::npos;
        // Codes as in the rebuild entry, with one difference: a repeated position is accepted
        // here, while rebuilding refuses it. 106 therefore has rank kValid.
        Arg list{"erasures",
                 {{"positions 0 1 2 3", kValid, ruxStatusOk, kAsIs},
                  {"null", kValid, ruxStatusOk, kNullPtr},
                  {"position 6 twice", kValid, ruxStatusOk, 106},
                  {"position -1", kRange + 1, ruxStatusBadArgument, -11},
                  {"position 7", kRange + 1, ruxStatusBadArgument, 7},
                  {"position INT32_MIN", kRange + 1, ruxStatusBadArgument, INT32_MIN},
                  {"position INT32_MAX", kRange + 1, ruxStatusBadArgument, INT32_MAX}}};
        // The codeword is read last, after the count and the positions, hence the highest rank of
        // the three.
        Arg word = pointerArg("codeword");
        word = withVariant(word, "byte 8", kRange + 2, ruxStatusOutOfRange, 8);
        word = withVariant(word, "byte 255", kRange + 2, ruxStatusOutOfRange, 255);
        // 2 replaces the default 0, so that the faulty position at index 1 is read in the cases
        // that test it.
        Arg countArg = intArg("erasureCount", 0, 4, kRange, ruxStatusBadArgument);
        countArg.variants.insert(countArg.variants.begin(), {"2", kValid, ruxStatusOk, 2});
        std::vector<Arg> args = {list, countArg, word};
        // The two extra pointers push the context from index 3 to 5 and the buffer from 4 to 6;
        // prepare has to use the same shift.
        if (reports) {
            args.push_back(pointerArg("positions"));
            args.push_back(pointerArg("corrected"));
        }
        args.push_back(blockArg("ctx", kDecoderTag));
        args.push_back(pointerArg("buffer"));
        fns.push_back({name, args,
                       [bm, reports](Call& c) -> Invoke {
                           const RuxsGFContext_8u* f = makeField(c.in, kM, kPoly);
                           std::vector<int32_t> pos = {0, 1, 2, 3, 4, 5};
                           // Position 6 twice, and the rest of the list is valid too.
                           if (c.value(0) == 106) pos = {6, 6, 1, 2, 3, 4};
                           else if (c.value(0) != kAsIs && c.value(0) != kNullPtr) pos[1] = c.i32(0) == -11 ? -1 : c.i32(0);
                           const std::vector<uint8_t> raw(reinterpret_cast<uint8_t*>(pos.data()),
                                                          reinterpret_cast<uint8_t*>(pos.data()) + pos.size() * sizeof(int32_t));
                           const auto* er = reinterpret_cast<const int32_t*>(c.ptr(0, c.in.bytes(raw)));
                           const int32_t count = c.i32(1);
                           // The codeword 1 2 3 0 0 1 3 of the code (7, 3) with root element 2.
                           std::vector<uint8_t> w = {1, 2, 3, 0, 0, 1, 3};
                           // Position 4 is in none of the default erasures 0 to 3, so the foreign
                           // byte is one the decoder has to check.
                           if (c.value(2) > 0) w[4] = c.u8(2);
                           // The word is corrected in place, so it lies in the output arena. A
                           // refused call must leave it exactly as received.
                           uint8_t* cw = c.ptr(2, c.out.bytes(w));
                           // Must agree with the order in which args was filled above.
                           const size_t at = reports ? 5 : 3;  // the context's argument
                           // Four entries: the code (7, 3) can report at most n - k = 4 positions.
                           int32_t* positions = reports ? c.ptr(3, c.out.alloc<int32_t>(4 * sizeof(int32_t))) : nullptr;
                           int32_t* corrected = reports ? c.ptr(4, outValue<int32_t>(c.out)) : nullptr;
                           const auto* d = c.blk(at, makeDecoder(c.in, f, 7, 3, 2));
                           // The sizes come to 22 and 32 bytes for n = 7 and k = 3 and are not
                           // queried. They must follow if either decoder's demand changes.
                           uint8_t* buf = c.ptr(at + 1, c.out.alloc(static_cast<size_t>(bm ? 4 * 7 - 9 + 3 : 6 * 7 - 15 + 5)));
                           if (reports)
                               return bm ? Invoke([=] { return ruxsRSDecodeBMPositions_8u(er, count, cw, positions, corrected, d, buf); })
                                         : Invoke([=] { return ruxsRSDecodeEEPositions_8u(er, count, cw, positions, corrected, d, buf); });
                           return bm ? Invoke([=] { return ruxsRSDecodeBM_8u(er, count, cw, d, buf); })
                                     : Invoke([=] { return ruxsRSDecodeEE_8u(er, count, cw, d, buf); });
                       },
                       [](const Call& c, RuxStatus generic) {
                           // A null list or a count of 0 means no erasures: the count and the
                           // positions are not examined then. Otherwise the count's check comes
                           // before the positions'.
                           if (generic != ruxStatusBadArgument) return generic;
                           // This point is reached only when the first fault is in the count or
                           // the list. Null pointers and tags have lower ranks and another status,
                           // so they are already ruled out.
                           const bool noList = c.is(0, kNullPtr) || c.value(1) == 0;
                           if (!noList) {
                               // A bad count comes before bad positions; both have the same
                               // status, so returning the generic one is right for either.
                               if (c.v[1]->rank != kValid) return generic;
                               // Position faults sit at index 1: read only when count >= 2.
                               if (c.v[0]->rank != kValid && c.value(1) >= 2) return generic;
                           }
                           // What is left of the faults decides.
                           if (c.v[2]->rank != kValid) return c.v[2]->status;
                           // The list or count fault is one the function never looks at, and the
                           // codeword is in order, so the call must succeed.
                           return ruxStatusOk;
                       }});
    }
    // The shard functions join the same table, so one sweep and one count cover them all.
    addShardFunctions(fns);
    return fns;
}

// ---------------------------------------------------------------------------------------
// The sweep
// ---------------------------------------------------------------------------------------

// The status of the first fault in the check order, Ok when there is none.
RuxStatus genericExpectation(const std::vector<const Variant*>& v) {
    // The first fault is the one with the lowest rank, wherever its argument stands. A null at the
    // end of the list (100) beats a wrong tag at its beginning (200). On equal ranks the earlier
    // argument stays.
    const Variant* first = nullptr;
    for (const Variant* x : v)
        if (x->rank != kValid && (first == nullptr || x->rank < first->rank)) first = x;
    return first == nullptr ? ruxStatusOk : first->status;
}

// Points to the label of the case that is running, for the signal handler to print. It is borrowed
// from a string in runCase, which sets it back to the empty text before the string is gone.
const char* gCase = "";

// Names the case that touched protected memory, which would otherwise be lost with the process.
// The default action is restored first, so the raised signal ends the process and does not enter
// this handler again.
void reportFault(int sig) {
    std::fprintf(stderr, "\nsignal %d while running: %s\n", sig, gCase);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Counts the cases run for one function. The count is only reported and no test depends on it.
struct Outcome {
    int cases = 0;
};

// Gives for example "ruxsGFGetSize_8u(m=0, size=null)", enough to find both variants in the table.
// v must have one entry for each argument.
std::string describe(const Fn& fn, const std::vector<const Variant*>& v) {
    std::string s = fn.name + "(";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + fn.args[i].name + "=" + v[i]->label;
    return s + ")";
}

// Runs one choice of variants. The expected status is settled first, then the arguments are built
// and recorded, the arenas are protected, the call is made, and only then are status and memory
// compared.
void runCase(const Fn& fn, const std::vector<size_t>& choice, Outcome& outcome) {
    // New arenas for every case, so nothing a previous call wrote can influence this one.
    PageArena in;
    PageArena out;
    Call call{in, out, {}};
    // choice[i] indexes the variants of argument i; fn must outlive the case, since the call keeps
    // pointers into it.
    for (size_t i = 0; i < choice.size(); ++i) call.v.push_back(&fn.args[i].variants[choice[i]]);
    RuxStatus expected = genericExpectation(call.v);
    // adjust sees only the chosen variants, not the blocks, because prepare has not run yet.
    if (fn.adjust) expected = fn.adjust(call, expected);
    const std::string label = describe(fn, call.v);
    // label is not changed after this, so the pointer stays valid until the function ends.
    gCase = label.c_str();

    // Everything that fills the arenas or forges a tag happens here. It has to come before the
    // snapshots, or the setup itself would show up as a change.
    Invoke invoke = fn.prepare(call);
    const std::vector<uint8_t> inBefore = in.snapshot();
    const std::vector<uint8_t> outBefore = out.snapshot();
    // Whether the outputs may be written follows from the expected status and not from the one
    // returned. A call that wrongly goes ahead therefore faults on its first write.
    const bool refused = expected != ruxStatusOk;
    in.readOnly(true);
    if (refused) out.readOnly(true);
    const RuxStatus st = invoke();
    // The protection is lifted before the results are examined, on the inputs as well as the
    // outputs.
    in.readOnly(false);
    out.readOnly(false);
    ++outcome.cases;

    EXPECT_EQ(st, expected) << label;
    // The protection already stops writes to the inputs during the call; the comparison confirms
    // it for every byte, tags and pointer arrays included.
    EXPECT_TRUE(in.snapshot() == inBefore) << "an input changed: " << label;
    // After a refusal every output byte must be as before. After a success the outputs may differ,
    // and only the area behind them is checked.
    if (refused) {
        EXPECT_TRUE(out.snapshot() == outBefore) << "a refused call wrote: " << label;
    } else {
        EXPECT_TRUE(out.tailIntact()) << "a write past the outputs: " << label;
    }
    // Must happen before label is destroyed, or a later signal would print freed memory.
    gCase = "";
}

// The parameter is the function's name and not the Fn itself, so each function is a test of its
// own and the entry is looked up in a newly built table.
class ArgumentSweep : public ::testing::TestWithParam<std::string> {};

// Sweeps one function: the defaults, then each further variant alone, then pairs of faults.
// Combinations of two valid variants and of three or more faults are not run.
TEST_P(ArgumentSweep, EveryFaultAloneAndInPairsGivesTheFirstCheckStatusAndWritesNothing) {
    std::signal(SIGSEGV, reportFault);
#if defined(SIGBUS)
    // Some systems report a write to a read-only page as SIGBUS and not as SIGSEGV, and SIGBUS
    // does not exist everywhere.
    std::signal(SIGBUS, reportFault);
#endif
    // Must stay alive for the whole test: fn is a reference into it, and the cases hold pointers
    // to its variants.
    const std::vector<Fn> fns = functions();
    const auto it = std::find_if(fns.begin(), fns.end(), [](const Fn& f) { return f.name == GetParam(); });
    ASSERT_NE(it, fns.end());
    const Fn& fn = *it;
    Outcome outcome;
    const size_t nargs = fn.args.size();
    // Index 0 for every argument, the valid default. It is run first, so a broken setup shows
    // before any fault is introduced.
    std::vector<size_t> base(nargs, 0);

    // Every variant of every argument, the others at their defaults.
    runCase(fn, base, outcome);
    // j starts at 1, because variant 0 of each argument is the case just run.
    for (size_t i = 0; i < nargs; ++i)
        for (size_t j = 1; j < fn.args[i].variants.size(); ++j) {
            std::vector<size_t> c = base;
            c[i] = j;
            runCase(fn, c, outcome);
        }
    // Pairs of faults on different arguments: the first variant of each rank per argument.
    std::vector<std::vector<size_t>> reps(nargs);
    // Collects one faulty variant for each rank. A plain block argument has nine faults but only
    // two ranks, null and tag, so two representatives enter the pairs, which keeps their number
    // small.
    for (size_t i = 0; i < nargs; ++i) {
        std::vector<int> seen;
        for (size_t j = 0; j < fn.args[i].variants.size(); ++j) {
            const int r = fn.args[i].variants[j].rank;
            // Valid variants are skipped: a pair is meant to show which of two faults is reported.
            if (r == kValid || std::find(seen.begin(), seen.end(), r) != seen.end()) continue;
            seen.push_back(r);
            reps[i].push_back(j);
        }
    }
    // j starts behind i, so each pair of arguments is taken once and never with itself. For
    // ruxsGFGetSize_8u this adds one case, m = 0 with a null size, to the seven single ones, 8 in
    // all.
    for (size_t i = 0; i < nargs; ++i)
        for (size_t j = i + 1; j < nargs; ++j)
            for (size_t a : reps[i])
                for (size_t b : reps[j]) {
                    // Starts from the defaults again, so exactly two arguments are faulty.
                    std::vector<size_t> c = base;
                    c[i] = a;
                    c[j] = b;
                    runCase(fn, c, outcome);
                }
    // Put on record so that a table that has lost variants shows as a drop in the number of cases.
    RecordProperty("cases", outcome.cases);
    std::printf("%s: %d cases\n", fn.name.c_str(), outcome.cases);
}

// The names in table order. They serve as test parameters, as lookup keys in the sweep and as the
// list whose size is checked below.
std::vector<std::string> functionNames() {
    std::vector<std::string> names;
    for (const Fn& f : functions()) names.push_back(f.name);
    return names;
}

// The function name also becomes the test name, which GoogleTest requires to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ExportedFunctions, ArgumentSweep, ::testing::ValuesIn(functionNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(ArgumentSweepTable, NamesEveryExportedFunctionThatReturnsAStatusOnce) {
    std::vector<std::string> names = functionNames();
    // Sorting brings equal names together, which adjacent_find needs. A repeated name would leave
    // its second entry unswept, since the lookup stops at the first.
    std::sort(names.begin(), names.end());
    EXPECT_TRUE(std::adjacent_find(names.begin(), names.end()) == names.end());
    // Every function of the header but the version query, which cannot fail.
    EXPECT_EQ(names.size(), 48u);
}

}  // namespace
