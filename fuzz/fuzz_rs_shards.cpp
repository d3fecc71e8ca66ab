// Shard coding of whole stripes against the per-codeword API, column by column. A stripe
// is n shards of len bytes (column j, byte j of every shard, is codeword j); every shard
// lives in its own allocation at its own offset from alignment.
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
// Input: the code, len, the shards' offsets, a seed for the messages, the damage, a byte
// outside the field, the erasure list, the erased shards' fill.
#include <memory>
#include <numeric>
#include <set>

#include "fuzz_codec.h"

using fuzzsupport::Bytes;
using fuzzsupport::Code;
using fuzzsupport::Input;
using fuzzsupport::Word;

namespace {

using Stripe = std::vector<Word>;  // shard i, byte j

constexpr int32_t kUnset = 0x5A5A5A5A;
constexpr uint8_t kPad = 0xE1;

struct Rng {
    uint32_t s;
    uint8_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<uint8_t>(s >> 24);
    }
};

// The shards of a call, each in its own guarded allocation, offset bytes of padding in front.
class Shards {
public:
    Shards(const Stripe& stripe, uint8_t offsetSeed) {
        for (size_t i = 0; i < stripe.size(); ++i) {
            const size_t off = offsetSeed == 0 ? 0 : (offsetSeed * (i + 1) + i / 3) % 16;
            offsets_.push_back(off);
            blocks_.push_back(std::make_unique<Bytes>(off + stripe[i].size(), kPad));
            std::memcpy(blocks_.back()->data() + off, stripe[i].data(), stripe[i].size());
            ptrs_.push_back(blocks_.back()->data() + off);
        }
    }
    uint8_t* const* ptrs() const { return ptrs_.data(); }
    const uint8_t* const* constPtrs() const { return ptrs_.data(); }
    Stripe read(size_t len) const {
        Stripe s;
        for (uint8_t* p : ptrs_) s.emplace_back(p, p + len);
        return s;
    }
    bool intact() const {
        for (size_t i = 0; i < blocks_.size(); ++i) {
            if (!blocks_[i]->guardsIntact()) return false;
            for (size_t b = 0; b < offsets_[i]; ++b)
                if (blocks_[i]->data()[b] != kPad) return false;
        }
        return true;
    }

private:
    std::vector<std::unique_ptr<Bytes>> blocks_;
    std::vector<size_t> offsets_;
    std::vector<uint8_t*> ptrs_;
};

Word column(const Stripe& s, int32_t j) {
    Word c;
    for (const Word& shard : s) c.push_back(shard[static_cast<size_t>(j)]);
    return c;
}

// A work buffer of exactly the size the query reports, which is the documented one for a
// matrix of d rows over `sources` columns.
template <typename Ctx>
Bytes workBuffer(RuxStatus(RUXDI_CALL* query)(const Ctx*, int32_t*), const Ctx* ctx, int32_t d, int32_t sources) {
    int32_t size = 0;
    FUZZ_CHECK(query(ctx, &size) == ruxStatusOk);
    FUZZ_CHECK(size == 33 * d * sources + 128 * d + 3104);
    return Bytes(static_cast<size_t>(size), 0x5E);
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

void encodePhase(Code& code, const Stripe& stripe, int32_t len, uint8_t offsetSeed, bool wildData) {
    const int32_t n = code.n();
    const int32_t k = code.k();
    const Stripe data(stripe.begin(), stripe.begin() + k);
    const Shards in(data, offsetSeed);
    const Shards parity(Stripe(static_cast<size_t>(n - k), Word(static_cast<size_t>(len), 0xA3)),
                        static_cast<uint8_t>(offsetSeed + 5));
    Bytes buf = workBuffer(ruxsRSEncodeShardsGetBufferSize_8u, code.enc(), n - k, k);
    const RuxStatus st = ruxsRSEncodeShards_8u(in.constPtrs(), parity.ptrs(), len, code.enc(), buf.data());
    FUZZ_CHECK(in.intact() && parity.intact() && buf.guardsIntact());
    FUZZ_CHECK(in.read(static_cast<size_t>(len)) == data);
    if (wildData) {
        FUZZ_CHECK(st == ruxStatusOutOfRange);
        for (const Word& p : parity.read(static_cast<size_t>(len))) FUZZ_CHECK(p == Word(static_cast<size_t>(len), 0xA3));
        return;
    }
    FUZZ_CHECK(st == ruxStatusOk);
    FUZZ_CHECK(parity.read(static_cast<size_t>(len)) == Stripe(stripe.begin() + k, stripe.end()));
}

struct CheckResult {
    RuxStatus status;
    int32_t bad;
    int32_t first;
};

// One check of the stripe: refused when it holds a byte outside the field (wild), else the
// flags are the reference's.
CheckResult checkPhase(Code& code, const Stripe& stripe, int32_t len, uint8_t offsetSeed, bool withMap, bool wild) {
    const Shards in(stripe, offsetSeed);
    const size_t mapBytes = (static_cast<size_t>(len) + 7) / 8;
    Bytes map(mapBytes, 0xC4);
    int32_t bad = kUnset;
    int32_t first = kUnset;
    Bytes buf = workBuffer(ruxsRSCheckShardsGetBufferSize_8u, code.dec(), code.n() - code.k(), code.k());
    const RuxStatus st =
        ruxsRSCheckShards_8u(in.constPtrs(), len, &bad, &first, withMap ? map.data() : nullptr, code.dec(), buf.data());
    FUZZ_CHECK(in.intact() && map.guardsIntact() && buf.guardsIntact());
    FUZZ_CHECK(in.read(static_cast<size_t>(len)) == stripe);
    if (wild || !withMap)
        for (size_t b = 0; b < mapBytes; ++b) FUZZ_CHECK(map.data()[b] == 0xC4);
    if (wild) {
        FUZZ_CHECK(st == ruxStatusOutOfRange && bad == kUnset && first == kUnset);
        return {st, bad, first};
    }
    FUZZ_CHECK(st == ruxStatusOk);
    int32_t expectBad = 0;
    int32_t expectFirst = -1;
    for (int32_t j = 0; j < len; ++j) {
        const bool flagged = !code.isCodeword(column(stripe, j));
        if (flagged && expectFirst < 0) expectFirst = j;
        expectBad += flagged;
        if (withMap) FUZZ_CHECK(((map.data()[j / 8] >> (j % 8)) & 1) == (flagged ? 1 : 0));
    }
    if (withMap && len % 8 != 0) FUZZ_CHECK((map.data()[mapBytes - 1] >> (len % 8)) == 0);
    FUZZ_CHECK(bad == expectBad && first == expectFirst);
    return {st, bad, first};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    fuzzsupport::CodeChoice choice = fuzzsupport::pickCode(in);
    Code& code = *choice.code;
    const int32_t n = code.n();
    const int32_t k = code.k();
    const int32_t d = n - k;
    const int32_t q = choice.field->q();

    // len mostly across the first SIMD widths, now and then long; the stripe kept to a size
    // the per-column oracles get through quickly.
    const uint8_t lenMode = in.byte();
    int32_t len = lenMode < 224 ? 1 + lenMode % 80 : in.range(1, 1200);
    if (n * len > 24000) len = 1 + len % (24000 / n);
    const uint8_t offsetSeed = in.byte();
    Rng rng{in.u32() | 1u};

    // The sent stripe: every column encoded by the per-codeword encoder.
    Stripe sent(static_cast<size_t>(n), Word(static_cast<size_t>(len)));
    {
        Word msg(static_cast<size_t>(k));
        Word cw(static_cast<size_t>(n));
        Word buf(static_cast<size_t>(2 * n - k));
        for (int32_t j = 0; j < len; ++j) {
            for (auto& b : msg) b = static_cast<uint8_t>(rng.next() % q);
            FUZZ_CHECK(ruxsRSEncode_8u(msg.data(), cw.data(), code.enc(), buf.data()) == ruxStatusOk);
            for (int32_t i = 0; i < n; ++i) sent[static_cast<size_t>(i)][static_cast<size_t>(j)] = cw[static_cast<size_t>(i)];
        }
    }

    // A byte outside the field, in small fields only.
    const bool wild = (in.byte() & 7) == 7 && q < 256;
    const int32_t wildShard = in.range(0, n - 1);
    const int32_t wildColumn = in.range(0, len - 1);
    const auto wildValue = static_cast<uint8_t>(q < 256 ? q + in.byte() % (256 - q) : in.byte());

    {
        Stripe s = sent;
        const bool wildData = wild && wildShard < k;
        if (wildData) s[static_cast<size_t>(wildShard)][static_cast<size_t>(wildColumn)] = wildValue;
        encodePhase(code, s, len, offsetSeed, wildData);
    }

    // Damage: single bytes, and now and then a whole shard.
    Stripe received = sent;
    const uint8_t damageMode = in.byte();
    for (int i = 0; i < damageMode % 24; ++i) {
        const int32_t j = in.range(0, len - 1);
        const int32_t s = in.range(0, n - 1);
        auto& b = received[static_cast<size_t>(s)][static_cast<size_t>(j)];
        b = static_cast<uint8_t>(b ^ (1 + in.byte() % (q - 1)));
    }
    if (damageMode & 0x80) {
        Word& shard = received[static_cast<size_t>(in.range(0, n - 1))];
        for (auto& b : shard) b = static_cast<uint8_t>(b ^ (1 + rng.next() % (q - 1)));
    }
    if (wild) received[static_cast<size_t>(wildShard)][static_cast<size_t>(wildColumn)] = wildValue;
    checkPhase(code, received, len, static_cast<uint8_t>(offsetSeed + 1), in.flag(), wild);

    // The erasure list: null (with any count), distinct positions, or arbitrary ones.
    const uint8_t listMode = in.byte();
    const bool nullList = (listMode & 3) == 0;
    const bool arbitrary = (listMode & 3) == 3;
    int32_t count = arbitrary ? in.boundary(0, d) : in.range(0, d);
    if (nullList && (listMode & 4)) count = in.i32();
    std::vector<int32_t> list;
    if (arbitrary) {
        list.resize((count > 0 && count <= 300) ? static_cast<size_t>(count) : 4);
        for (auto& p : list) p = in.boundary(0, n - 1);
        if ((listMode & 8) && list.size() >= 2) list[list.size() - 1] = list[static_cast<size_t>(in.range(0, static_cast<int32_t>(list.size()) - 2))];
    } else {
        // Distinct positions by a partial shuffle; a null list's count may be anything.
        const int32_t listed = nullList ? 0 : count;
        std::vector<int32_t> pos(static_cast<size_t>(n));
        std::iota(pos.begin(), pos.end(), 0);
        for (int32_t i = 0; i < listed; ++i)
            std::swap(pos[static_cast<size_t>(i)], pos[static_cast<size_t>(i + in.range(0, n - 1 - i))]);
        list.assign(pos.begin(), pos.begin() + listed);
    }
    std::vector<int32_t> erased;
    const bool accepted = listAccepted(list, count, nullList, n, d, &erased);
    const auto e = static_cast<int32_t>(erased.size());
    std::vector<bool> isErased(static_cast<size_t>(n), false);
    for (int32_t p : erased) isErased[static_cast<size_t>(p)] = true;

    // The erased shards' old bytes: anything, field elements or not.
    const uint8_t fill = in.byte();
    Stripe before = received;
    for (int32_t p : erased)
        for (auto& b : before[static_cast<size_t>(p)]) b = (fill & 1) ? rng.next() : fill;

    const Shards shards(before, static_cast<uint8_t>(offsetSeed + 2));
    int32_t bad = kUnset;
    int32_t first = kUnset;
    Bytes buf = workBuffer(ruxsRSRebuildShardsGetBufferSize_8u, code.dec(), d, n);
    const int32_t* listPtr = nullList ? nullptr : list.data();
    const RuxStatus st = ruxsRSRebuildShards_8u(listPtr, count, shards.ptrs(), len, &bad, &first, code.dec(), buf.data());
    FUZZ_CHECK(shards.intact() && buf.guardsIntact());
    const Stripe after = shards.read(static_cast<size_t>(len));
    const bool wildSurvives = wild && !isErased[static_cast<size_t>(wildShard)];
    if (!accepted || wildSurvives) {
        FUZZ_CHECK(st == (accepted ? ruxStatusOutOfRange : ruxStatusBadArgument));
        FUZZ_CHECK(after == before && bad == kUnset && first == kUnset);
        return 0;
    }
    FUZZ_CHECK(st == ruxStatusOk);
    for (int32_t i = 0; i < n; ++i)
        if (!isErased[static_cast<size_t>(i)]) FUZZ_CHECK(after[static_cast<size_t>(i)] == before[static_cast<size_t>(i)]);

    int32_t expectBad = 0;
    int32_t expectFirst = -1;
    for (int32_t j = 0; j < len; ++j) {
        Word word = column(before, j);
        for (int32_t p : erased) word[static_cast<size_t>(p)] = 0;
        const Code::Result r = code.decode(false, false, word, erased, e, false);
        bool fits = r.status == ruxStatusOk;
        for (int32_t i = 0; i < n && fits; ++i)
            fits = isErased[static_cast<size_t>(i)] || r.word[static_cast<size_t>(i)] == word[static_cast<size_t>(i)];
        const Word got = column(after, j);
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
    const CheckResult again = checkPhase(code, after, len, offsetSeed, true, false);
    FUZZ_CHECK(again.bad == bad && again.first == first);
    return 0;
}
