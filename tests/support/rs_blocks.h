// Reed-Solomon test support: encoder and decoder contexts in aligned storage, the two
// decoders behind one call, reference evaluation of a word at a field element by the
// bit-serial arithmetic, and random damage patterns for round trips.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "rs/rs_context.h"
#include "support/ref_field.h"

namespace reftest {

using Bytes = std::vector<uint8_t>;
using Positions = std::vector<int32_t>;

// A code as the tests name it: field polynomial and degree, n, k and the root element.
struct CodeParams {
    int poly, m;
    int32_t n, k;
    uint8_t root;
};

// Pointer-aligned storage for a block of the library's.
class AlignedBlock {
public:
    explicit AlignedBlock(size_t size, uint8_t fill = 0xCC);
    uint8_t* data() { return reinterpret_cast<uint8_t*>(words_.data()); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(words_.data()); }
    size_t size() const { return size_; }
    Bytes snapshot() const { return Bytes(data(), data() + size_); }

private:
    size_t size_;
    std::vector<uint64_t> words_;
};

// An encoder context for RS(n, k) over field with root element root, sized by the
// library's query. status() is the initialisation's status.
class RsEncoder {
public:
    RsEncoder(const RuxsGFContext_8u* field, int32_t n, int32_t k, uint8_t root);
    RuxStatus status() const { return status_; }
    RuxsRSEncodeContext_8u* ctx() {
        return reinterpret_cast<RuxsRSEncodeContext_8u*>(block_.data());
    }
    int32_t n() const { return n_; }
    int32_t k() const { return k_; }
    // The codeword of msg (separate arrays, buffer of the reported size).
    Bytes encode(const Bytes& msg);

private:
    int32_t n_;
    int32_t k_;
    AlignedBlock block_;
    RuxStatus status_;
};

class RsDecoder {
public:
    RsDecoder(const RuxsGFContext_8u* field, int32_t n, int32_t k, uint8_t root);
    RuxStatus status() const { return status_; }
    RuxsRSDecodeContext_8u* ctx() {
        return reinterpret_cast<RuxsRSDecodeContext_8u*>(block_.data());
    }
    int32_t n() const { return n_; }
    int32_t k() const { return k_; }

private:
    int32_t n_;
    int32_t k_;
    AlignedBlock block_;
    RuxStatus status_;
};

enum class Algo { BM, EE };
const char* algoName(Algo a);

// The decoder's work-buffer size as its query reports it.
int32_t decodeBufferSize(Algo a, const RuxsRSDecodeContext_8u* ctx);

// One decoder call (ruxsRSDecodeBM_8u or ruxsRSDecodeEE_8u) with raw arguments.
RuxStatus decodeCall(Algo a, const int32_t* erasures, int32_t count, uint8_t* codeword,
                     const RuxsRSDecodeContext_8u* ctx, uint8_t* buffer);

// One call of the decoder that also reports the errata positions
// (ruxsRSDecodeBMPositions_8u or ruxsRSDecodeEEPositions_8u) with raw arguments.
RuxStatus decodePositionsCall(Algo a, const int32_t* erasures, int32_t count, uint8_t* codeword,
                              int32_t* positions, int32_t* corrected,
                              const RuxsRSDecodeContext_8u* ctx, uint8_t* buffer);

// The word, byte 0 the highest power, evaluated at x by the bit-serial arithmetic.
uint8_t refEvalWord(const Bytes& word, uint8_t x, const RefField& f);

// The first i < count at which the word does not vanish at root * alpha^i (alpha the
// field's primitive element), or -1 when it vanishes at all of them: -1 for every
// codeword of the code with that root element and n - k = count.
int firstNonRoot(const Bytes& word, uint8_t root, int32_t count, const RefField& f);

// A random message of k field elements.
Bytes randomMessage(int32_t k, int q, std::mt19937& rng);

// cw with `errors` symbols changed at random positions and `erasures` further distinct
// positions listed (their symbols changed or not, at random).
struct Damaged {
    Bytes word;
    Positions erasures;
};
Damaged damage(const Bytes& cw, int errors, int erasures, int q, std::mt19937& rng);

}  // namespace reftest

namespace reftest {

// A context size query (ruxsRSEncodeGetSize_8u or ruxsRSDecodeGetSize_8u): expects the
// reported size of each shape for this build's pointer size, and for shapes out of
// range (n < 2, n > 255, k < 1, k >= n) ruxStatusOutOfRange without a write, or
// ruxStatusNullPointer for a null size pointer.
using SizeQuery = RuxStatus(RUXDI_CALL*)(int32_t, int32_t, int32_t*);
struct SizeCase {
    int32_t n, k, size32, size64;
};
void expectSizeQuery(SizeQuery query, const std::vector<SizeCase>& cases);

// The argument cases of the two context initialisations, which check alike: null
// pointers, the field's tag, n, k, then the root element.
enum class FieldKind { GF8, GF2, GF256 };
struct ContextInitCase {
    const char* what;
    FieldKind field;
    bool nullField;
    bool nullBlock;
    bool wrongTag;
    int32_t n;
    int32_t k;
    uint8_t root;
    RuxStatus expected;
};
const std::vector<ContextInitCase>& contextInitCases();

// The field a case names (GF(2^3) from x^3 + x + 1, GF(2), GF(2^8) from 0x11D), or a copy
// of it whose tag is wrong.
class InitCaseField {
public:
    explicit InitCaseField(const ContextInitCase& c);
    const RuxsGFContext_8u* get() const;

private:
    RefField field_;
    AlignedBlock spoiled_;
    bool wrongTag_;
    bool null_;
};

}  // namespace reftest
