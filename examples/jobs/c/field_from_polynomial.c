/* Builds GF(2^4) from a chosen irreducible polynomial, x^4 + x^3 + x^2 + x + 1, which is not
 * primitive: x has order 5 there, so the library takes the smallest generator as alpha.
 * Shows alpha's powers and a few element operations, checks a * (1 / a) = 1 and a^15 = 1 for
 * every a != 0, and shows that a reducible polynomial is refused. Exit status 0 when every
 * check holds. */
#include "job_blocks.h"

int main(void) {
    RuxsGFContext_8u* field = makeField(4, 0x1F);
    uint8_t alpha = 0, r = 0;
    CHECK(ruxsGFExpAlpha_8u(1, &alpha, field));
    printf("GF(16) from x^4 + x^3 + x^2 + x + 1: alpha = %u\npowers of alpha:", alpha);
    for (uint8_t e = 0; e < 15; ++e) {
        CHECK(ruxsGFExpAlpha_8u(e, &r, field));
        printf(" %u", r);
    }
    uint8_t p = 0, q = 0;
    CHECK(ruxsGFMul_8u(7, 9, &p, field));
    CHECK(ruxsGFDiv_8u(p, 9, &q, field));
    printf("\n7 * 9 = %u, %u / 9 = %u\n", p, p, q);

    int good = q == 7 && alpha != 2;
    for (uint8_t a = 1; a < 16; ++a) {
        uint8_t inv = 0, one = 0, power = 0;
        CHECK(ruxsGFInv_8u(a, &inv, field));
        CHECK(ruxsGFMul_8u(a, inv, &one, field));
        CHECK(ruxsGFPow_8u(a, 15, &power, field));
        good = good && one == 1 && power == 1;
    }
    printf("a * (1 / a) = 1 and a^15 = 1 for every a != 0: %s\n", good ? "yes" : "NO");

    /* x^4 + x^2 + 1 = (x^2 + x + 1)^2: no field. */
    const uint8_t reducible[5] = {1, 0, 1, 0, 1};
    int32_t size = 0;
    CHECK(ruxsGFGetSize_8u(4, &size));
    RuxsGFContext_8u* refused = blockOf(size);
    const RuxStatus s = ruxsGFInit_8u(4, reducible, refused);
    printf("x^4 + x^2 + 1 refused: %s\n", s == ruxStatusBadArgument ? "yes" : "NO");
    good = good && s == ruxStatusBadArgument;
    free(refused);
    free(field);
    return good ? 0 : 1;
}
