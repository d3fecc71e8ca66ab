// Shard coding of whole stripes against the per-codeword API, column by column. A stripe
// is n shards of len bytes (column j, byte j of every shard, is codeword j); every shard
// lies at its own skew from the end of its own storage.
//  - Encoding: the parity shards are ruxsRSEncode_8u's parity of every column.
//  - Checking: the columns flagged (count, first, map) are exactly those whose syndromes,
//    by the reference arithmetic, are not all zero.
//  - Rebuilding with an erasure list: a column that is a codeword apart from its erased
//    bytes becomes what ruxsRSDecodeBM_8u makes of it with that list; the other columns are
//    counted (the first of them reported) and their erased bytes satisfy the first e
//    checks; surviving shards are never written.
// A refused call (a byte outside the field in a shard that is read, an erasure list the
// header refuses) returns its status and writes nothing. Work buffers are exactly the
// size their query gives, guarded.
//
// Input: the code, len, the shards' skews, a seed for the messages, the damage, a byte
// outside the field, the erasure list, the erased shards' fill. Codes and lengths are
// chosen so that the per-column oracles stay within a fixed budget of products: short
// codes get long stripes (past the kernels' vector widths and the 1024-column block),
// long codes short ones. Shards, work buffers and stripes live in storage made once per
// process and reused, so an input costs its arithmetic and little else.
#include <numeric>
#include <set>

#include "fuzz_codec.h"
#include "fuzz_slot.h"

using fuzzsupport::Code;
using fuzzsupport::Input;
using fuzzsupport::Slot;
using fuzzsupport::Word;

namespace {

constexpr int32_t kUnset = 0x5A5A5A5A;
constexpr uint8_t kPad = 0xE1;
constexpr int32_t kMaxShards = 255;
constexpr int32_t kMaxLen = 1100;
// Reference products per column check (n times the checks) times the columns.
constexpr int64_t kBudget = int64_t{1} << 18;
// The largest work buffer: the rebuild's, n - k = 254 outputs over n = 255 sources.
constexpr size_t kMaxBuffer = 33 * 254 * 255 + 128 * 254 + 3104;

struct Rng {
    uint32_t s;
    uint8_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<uint8_t>(s >> 24);
    }
};

// n shards of len bytes in one flat array, shard i at i len.
class Stripe {
public:
    void reset(int32_t n, int32_t len) {
        n_ = n;
        len_ = len;
        bytes_.resize(static_cast<size_t>(n) * static_cast<size_t>(len));
    }
    int32_t n() const { return n_; }
    int32_t len() const { return len_; }
    uint8_t* shard(int32_t i) { return bytes_.data() + static_cast<size_t>(i) * static_cast<size_t>(len_); }
    const uint8_t* shard(int32_t i) const {
        return bytes_.data() + static_cast<size_t>(i) * static_cast<size_t>(len_);
    }
    uint8_t& at(int32_t i, int32_t j) { return shard(i)[j]; }
    void column(int32_t j, Word& c) const {
        c.resize(static_cast<size_t>(n_));
        for (int32_t i = 0; i < n_; ++i) c[static_cast<size_t>(i)] = shard(i)[j];
    }
    bool shardEquals(int32_t i, const uint8_t* p) const {
        return std::memcmp(shard(i), p, static_cast<size_t>(len_)) == 0;
    }
    bool operator==(const Stripe& o) const { return n_ == o.n_ && len_ == o.len_ && bytes_ == o.bytes_; }

private:
    int32_t n_ = 0;
    int32_t len_ = 0;
    std::vector<uint8_t> bytes_;
};

// The reused storage: a slot per shard, the work buffer, the check's map.
struct Storage {
    std::vector<std::unique_ptr<Slot>> shards;
    Slot buffer{kMaxBuffer};
    Slot map{(kMaxLen + 7) / 8};
    Storage() {
        for (int32_t i = 0; i < kMaxShards; ++i) shards.push_back(std::make_unique<Slot>(kMaxLen));
    }
};
Storage& storage() {
    static Storage s;
    return s;
}

// Shards first..first+count-1 of a stripe copied into slots first..first+count-1, each at
// its skew, with kPad in its guard bytes' place checked by the slot.
struct Placed {
    const uint8_t* ptr[kMaxShards];
    uint8_t* mut[kMaxShards];
};
void place(const Stripe& s, int32_t first, int32_t count, uint8_t skewSeed, Placed& out) {
    for (int32_t i = first; i < first + count; ++i) {
        const size_t skew = skewSeed == 0 ? 0 : (static_cast<size_t>(skewSeed) * static_cast<size_t>(i + 1) + static_cast<size_t>(i) / 3) % 16;
        uint8_t* p = storage().shards[static_cast<size_t>(i)]->place(static_cast<size_t>(s.len()), skew, kPad);
        std::memcpy(p, s.shard(i), static_cast<size_t>(s.len()));
        out.ptr[i - first] = p;
        out.mut[i - first] = p;
    }
}
bool intact(int32_t first, int32_t count) {
    for (int32_t i = first; i < first + count; ++i)
        if (!storage().shards[static_cast<size_t>(i)]->intact()) return false;
    return true;
}

// A work buffer of exactly the size the query reports, which is the documented one for a
// matrix of d rows over `sources` columns.
template <typename Ctx>
uint8_t* workBuffer(RuxStatus(RUXDI_CALL* query)(const Ctx*, int32_t*), const Ctx* ctx, int32_t d, int32_t sources,
                    size_t skew) {
    int32_t size = 0;
    FUZZ_CHECK(query(ctx, &size) == ruxStatusOk);
    FUZZ_CHECK(size == 33 * d * sources + 128 * d + 3104);
    return storage().buffer.place(static_cast<size_t>(size), skew, 0x5E);
}

// The header's verdict on an erasure list: accepted, and then the positions erased.
bool listAccepted(const std::vector<int32_t>& list, int32_t count, bool nullList, int32_t n, int32_t d,
                  std::vector<int32_t>* erased) {
    erased->clear();
    if (nullList || count == 0) return true;
    if (count < 0 || count > d) return false;
    std::set<int32_t> seen;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = list[static_cast<size_t>(i)];
        if (p < 0 || p >= n || !seen.insert(p).second) return false;
        erased->push_back(p);
    }
    return true;
}

void encodePhase(Code& code, const Stripe& stripe, uint8_t skewSeed, bool wildData) {
    const int32_t n = code.n();
    const int32_t k = code.k();
    const int32_t len = stripe.len();
    Placed in;
    Placed parity;
    place(stripe, 0, k, skewSeed, in);
    for (int32_t t = k; t < n; ++t) {
        parity.mut[t - k] = storage().shards[static_cast<size_t>(t)]->place(static_cast<size_t>(len), static_cast<size_t>(skewSeed + t) % 16, 0xA3);
    }
    uint8_t* buf = workBuffer(ruxsRSEncodeShardsGetBufferSize_8u, code.enc(), n - k, k, skewSeed % 16u);
    const RuxStatus st = ruxsRSEncodeShards_8u(in.ptr, parity.mut, len, code.enc(), buf);
    FUZZ_CHECK(intact(0, n) && storage().buffer.intact());
    for (int32_t i = 0; i < k; ++i) FUZZ_CHECK(stripe.shardEquals(i, in.ptr[i]));
    for (int32_t t = k; t < n; ++t) {
        if (wildData) {
            for (int32_t j = 0; j < len; ++j) FUZZ_CHECK(parity.mut[t - k][j] == 0xA3);
        } else {
            FUZZ_CHECK(stripe.shardEquals(t, parity.mut[t - k]));
        }
    }
    FUZZ_CHECK(st == (wildData ? ruxStatusOutOfRange : ruxStatusOk));
}

struct CheckResult {
    RuxStatus status;
    int32_t bad;
    int32_t first;
};

// One check of the stripe: refused when it holds a byte outside the field (wild), else the
// flags are the reference's.
CheckResult checkPhase(Code& code, const Stripe& stripe, uint8_t skewSeed, bool withMap, bool wild) {
    const int32_t len = stripe.len();
    Placed in;
    place(stripe, 0, code.n(), skewSeed, in);
    const size_t mapBytes = (static_cast<size_t>(len) + 7) / 8;
    uint8_t* map = storage().map.place(mapBytes, skewSeed % 8u, 0xC4);
    int32_t bad = kUnset;
    int32_t first = kUnset;
    uint8_t* buf = workBuffer(ruxsRSCheckShardsGetBufferSize_8u, code.dec(), code.n() - code.k(), code.k(), skewSeed % 13u);
    const RuxStatus st = ruxsRSCheckShards_8u(in.ptr, len, &bad, &first, withMap ? map : nullptr, code.dec(), buf);
    FUZZ_CHECK(intact(0, code.n()) && storage().map.intact() && storage().buffer.intact());
    for (int32_t i = 0; i < code.n(); ++i) FUZZ_CHECK(stripe.shardEquals(i, in.ptr[i]));
    if (wild || !withMap)
        for (size_t b = 0; b < mapBytes; ++b) FUZZ_CHECK(map[b] == 0xC4);
    if (wild) {
        FUZZ_CHECK(st == ruxStatusOutOfRange && bad == kUnset && first == kUnset);
        return {st, bad, first};
    }
    FUZZ_CHECK(st == ruxStatusOk);
    int32_t expectBad = 0;
    int32_t expectFirst = -1;
    static Word c;
    for (int32_t j = 0; j < len; ++j) {
        stripe.column(j, c);
        const bool flagged = !code.isCodeword(c);
        if (flagged && expectFirst < 0) expectFirst = j;
        expectBad += flagged;
        if (withMap) FUZZ_CHECK(((map[j / 8] >> (j % 8)) & 1) == (flagged ? 1 : 0));
    }
    if (withMap && len % 8 != 0) FUZZ_CHECK((map[mapBytes - 1] >> (len % 8)) == 0);
    FUZZ_CHECK(bad == expectBad && first == expectFirst);
    return {st, bad, first};
}

// The code: any field and polynomial; n short for most inputs, any length for the rest.
fuzzsupport::CodeChoice pickShardCode(Input& in) {
    fuzzsupport::CodeChoice c;
    const int32_t m = in.range(2, 8);
    c.field = std::make_unique<fuzzsupport::Field>(m, fuzzsupport::pickFieldPoly(in, m));
    const int32_t q = c.field->q();
    const uint8_t nMode = in.byte();
    const int32_t nMax = nMode < 192 ? std::min(q - 1, 48) : q - 1;
    const int32_t n = (nMode & 7) == 0 ? nMax : in.range(2, nMax);
    const int32_t k = in.range(1, n - 1);
    const uint8_t root = (in.byte() < 100) ? uint8_t{1} : static_cast<uint8_t>(in.range(1, q - 1));
    c.code = std::make_unique<Code>(*c.field, n, k, root);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    fuzzsupport::CodeChoice choice = pickShardCode(in);
    Code& code = *choice.code;
    const int32_t n = code.n();
    const int32_t k = code.k();
    const int32_t d = n - k;
    const int32_t q = choice.field->q();

    // len mostly across the first SIMD widths, often up to a few hundred, now and then past
    // the block of 1024 columns; within the oracles' budget.
    const uint8_t lenMode = in.byte();
    int32_t len = lenMode < 128 ? 1 + lenMode % 80 : (lenMode < 224 ? in.range(1, 320) : in.range(1, kMaxLen));
    const int64_t perColumn = int64_t{n} * d;
    if (perColumn * len > kBudget) len = 1 + len % static_cast<int32_t>(std::max<int64_t>(1, kBudget / perColumn));
    const uint8_t skewSeed = in.byte();
    Rng rng{in.u32() | 1u};

    // The sent stripe: every column encoded by the per-codeword encoder.
    static Stripe sent, s, received, before, after;
    sent.reset(n, len);
    {
        static Word msg, cw, buf;
        msg.resize(static_cast<size_t>(k));
        cw.resize(static_cast<size_t>(n));
        buf.resize(static_cast<size_t>(2 * n - k));
        for (int32_t j = 0; j < len; ++j) {
            for (auto& b : msg) b = static_cast<uint8_t>(rng.next() % q);
            FUZZ_CHECK(ruxsRSEncode_8u(msg.data(), cw.data(), code.enc(), buf.data()) == ruxStatusOk);
            for (int32_t i = 0; i < n; ++i) sent.at(i, j) = cw[static_cast<size_t>(i)];
        }
    }

    // A byte outside the field, in small fields only.
    const bool wild = (in.byte() & 7) == 7 && q < 256;
    const int32_t wildShard = in.range(0, n - 1);
    const int32_t wildColumn = in.range(0, len - 1);
    const auto wildValue = static_cast<uint8_t>(q < 256 ? q + in.byte() % (256 - q) : in.byte());

    {
        s = sent;
        const bool wildData = wild && wildShard < k;
        if (wildData) s.at(wildShard, wildColumn) = wildValue;
        encodePhase(code, s, skewSeed, wildData);
    }

    // Damage: single bytes, and now and then a whole shard.
    received = sent;
    const uint8_t damageMode = in.byte();
    for (int i = 0; i < damageMode % 24; ++i) {
        const int32_t j = in.range(0, len - 1);
        const int32_t p = in.range(0, n - 1);
        uint8_t& b = received.at(p, j);
        b = static_cast<uint8_t>(b ^ (1 + in.byte() % (q - 1)));
    }
    if (damageMode & 0x80) {
        uint8_t* shard = received.shard(in.range(0, n - 1));
        for (int32_t j = 0; j < len; ++j) shard[j] = static_cast<uint8_t>(shard[j] ^ (1 + rng.next() % (q - 1)));
    }
    if (wild) received.at(wildShard, wildColumn) = wildValue;
    checkPhase(code, received, static_cast<uint8_t>(skewSeed + 1), in.flag(), wild);

    // The erasure list: null (with any count), distinct positions, or arbitrary ones.
    const uint8_t listMode = in.byte();
    const bool nullList = (listMode & 3) == 0;
    const bool arbitrary = (listMode & 3) == 3;
    int32_t count = arbitrary ? in.boundary(0, d) : in.range(0, d);
    if (nullList && (listMode & 4)) count = in.i32();
    static std::vector<int32_t> list, erased;
    if (arbitrary) {
        list.resize((count > 0 && count <= 300) ? static_cast<size_t>(count) : 4);
        for (auto& p : list) p = in.boundary(0, n - 1);
        if ((listMode & 8) && list.size() >= 2)
            list[list.size() - 1] = list[static_cast<size_t>(in.range(0, static_cast<int32_t>(list.size()) - 2))];
    } else {
        // Distinct positions by a partial shuffle; a null list's count may be anything.
        const int32_t listed = nullList ? 0 : count;
        static std::vector<int32_t> pos;
        pos.resize(static_cast<size_t>(n));
        std::iota(pos.begin(), pos.end(), 0);
        for (int32_t i = 0; i < listed; ++i)
            std::swap(pos[static_cast<size_t>(i)], pos[static_cast<size_t>(i + in.range(0, n - 1 - i))]);
        list.assign(pos.begin(), pos.begin() + listed);
    }
    const bool accepted = listAccepted(list, count, nullList, n, d, &erased);
    const auto e = static_cast<int32_t>(erased.size());
    bool isErased[kMaxShards] = {};
    for (int32_t p : erased) isErased[p] = true;

    // The erased shards' old bytes: anything, field elements or not.
    const uint8_t fill = in.byte();
    before = received;
    for (int32_t p : erased)
        for (int32_t j = 0; j < len; ++j) before.at(p, j) = (fill & 1) ? rng.next() : fill;

    Placed shards;
    place(before, 0, n, static_cast<uint8_t>(skewSeed + 2), shards);
    int32_t bad = kUnset;
    int32_t first = kUnset;
    uint8_t* buf = workBuffer(ruxsRSRebuildShardsGetBufferSize_8u, code.dec(), d, n, skewSeed % 11u);
    const int32_t* listPtr = nullList ? nullptr : list.data();
    const RuxStatus st = ruxsRSRebuildShards_8u(listPtr, count, shards.mut, len, &bad, &first, code.dec(), buf);
    FUZZ_CHECK(intact(0, n) && storage().buffer.intact());
    after.reset(n, len);
    for (int32_t i = 0; i < n; ++i) std::memcpy(after.shard(i), shards.ptr[i], static_cast<size_t>(len));
    const bool wildSurvives = wild && !isErased[wildShard];
    if (!accepted || wildSurvives) {
        FUZZ_CHECK(st == (accepted ? ruxStatusOutOfRange : ruxStatusBadArgument));
        FUZZ_CHECK(after == before && bad == kUnset && first == kUnset);
        return 0;
    }
    FUZZ_CHECK(st == ruxStatusOk);
    for (int32_t i = 0; i < n; ++i)
        if (!isErased[i]) FUZZ_CHECK(after.shardEquals(i, before.shard(i)));

    int32_t expectBad = 0;
    int32_t expectFirst = -1;
    static Word word, got;
    for (int32_t j = 0; j < len; ++j) {
        before.column(j, word);
        for (int32_t p : erased) word[static_cast<size_t>(p)] = 0;
        const Code::Result r = code.decode(false, false, word, erased, e, false);
        bool fits = r.status == ruxStatusOk;
        for (int32_t i = 0; i < n && fits; ++i)
            fits = isErased[i] || r.word[static_cast<size_t>(i)] == word[static_cast<size_t>(i)];
        after.column(j, got);
        if (fits) {
            FUZZ_CHECK(got == r.word);
            continue;
        }
        ++expectBad;
        if (expectFirst < 0) expectFirst = j;
        for (int32_t p : erased) FUZZ_CHECK(got[static_cast<size_t>(p)] < q);
        FUZZ_CHECK(code.checksHold(got, e));
        FUZZ_CHECK(!code.isCodeword(got));
    }
    FUZZ_CHECK(bad == expectBad && first == expectFirst);
    if (e == d) FUZZ_CHECK(bad == 0);

    // Checking the rebuilt stripe finds the same columns.
    const CheckResult again = checkPhase(code, after, skewSeed, true, false);
    FUZZ_CHECK(again.bad == bad && again.first == first);
    return 0;
}
