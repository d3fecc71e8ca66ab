// Element operations on arbitrary arguments in every field: each call must give the
// bit-serial reference's result, or the status its checks predict with the result byte
// untouched. A damaged tag and null pointers are mixed in.
//
// Input: m, the field polynomial's index, then records of (operation, a, b, exponent,
// damage) until the input ends.
#include <cstring>

#include "fuzz_fields.h"

using fuzzsupport::Field;
using fuzzsupport::Input;

namespace {

// a^e by the reference: 0 for a = 0, else a^(e mod (q - 1)) with a non-negative residue.
uint8_t refPow(const Field& f, uint8_t a, int32_t e) {
    if (a == 0) return 0;
    const int64_t n = f.q() - 1;
    int64_t r = e % n;
    if (r < 0) r += n;
    return f.alphaPow(int64_t{f.log(a)} * r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const int32_t m = in.range(1, 8);
    Field field(m, fuzzsupport::pickFieldPoly(in, m));
    RuxsGFContext_8u* ctx = field.ctx();
    const int32_t q = field.q();

    int rounds = 0;
    while (!in.empty() && rounds++ < 512) {
        const int op = in.byte() % 9;
        const uint8_t a = in.byte();
        const uint8_t b = in.byte();
        const int32_t e = in.flag() ? in.i32() : in.range(-600, 600);
        const uint8_t damage = in.byte();
        const bool nullR = damage == 1;
        const bool nullCtx = damage == 2;
        const bool badTag = damage == 3;
        const uint32_t savedTag = ctx->tag;
        if (badTag) ctx->tag ^= 1u << (in.byte() % 32);

        uint8_t r = 0x5A;
        uint8_t* rp = nullR ? nullptr : &r;
        const RuxsGFContext_8u* cp = nullCtx ? nullptr : ctx;
        RuxStatus st = ruxStatusOk;
        bool twoElements = false;
        RuxStatus domain = ruxStatusOk;
        uint8_t want = 0;
        switch (op) {
            case 0: st = ruxsGFAdd_8u(a, b, rp, cp); twoElements = true; want = a ^ b; break;
            case 1: st = ruxsGFSub_8u(a, b, rp, cp); twoElements = true; want = a ^ b; break;
            case 2: st = ruxsGFNeg_8u(a, rp, cp); want = a; break;
            case 3: st = ruxsGFMul_8u(a, b, rp, cp); twoElements = true;
                    want = (a < q && b < q) ? field.mul(a, b) : 0; break;
            case 4: st = ruxsGFDiv_8u(a, b, rp, cp); twoElements = true;
                    if (b == 0) domain = ruxStatusDivideByZero;
                    want = (a < q && b < q && b != 0) ? field.mul(a, field.inv(b)) : 0; break;
            case 5: st = ruxsGFInv_8u(a, rp, cp);
                    if (a == 0) domain = ruxStatusDivideByZero;
                    want = (a < q && a != 0) ? field.inv(a) : 0; break;
            case 6: st = ruxsGFPow_8u(a, e, rp, cp); want = (a < q) ? refPow(field, a, e) : 0; break;
            case 7: st = ruxsGFExpAlpha_8u(a, rp, cp);
                    want = (a < q) ? (a == q - 1 ? uint8_t{1} : field.alphaPow(a)) : 0; break;
            default: st = ruxsGFLogAlpha_8u(a, rp, cp);
                    if (a == 0) domain = ruxStatusBadArgument;
                    want = (a < q) ? field.log(a) : 0; break;
        }
        ctx->tag = savedTag;

        RuxStatus expected = ruxStatusOk;
        if (nullR || nullCtx) expected = ruxStatusNullPointer;
        else if (badTag) expected = ruxStatusContextMismatch;
        else if (a >= q || (twoElements && b >= q)) expected = ruxStatusOutOfRange;
        else expected = domain;
        FUZZ_CHECK(st == expected);
        if (st == ruxStatusOk) {
            FUZZ_CHECK(r == want);
        } else {
            FUZZ_CHECK(r == 0x5A);
        }
    }
    return 0;
}
