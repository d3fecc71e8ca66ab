// Builds GF(2^4) from a chosen irreducible polynomial, x^4 + x^3 + x^2 + x + 1, which is not
// primitive: x has order 5 there, so the library takes the smallest generator as alpha.
// Shows alpha's powers and a few element operations, checks a * (1 / a) = 1 and a^15 = 1 for
// every a != 0, and shows that a reducible polynomial is refused with its status. Exit
// status 0 when every check holds.
#include <iostream>

#include "ruxdi.hpp"

int main() {
    const ruxdi::Field f(4, 0x1F);
    std::cout << "GF(16) from x^4 + x^3 + x^2 + x + 1: alpha = " << int{f.primitive()} << "\npowers of alpha:";
    for (int e = 0; e < 15; ++e) std::cout << ' ' << int{f.exp(e)};
    const uint8_t p = f.mul(7, 9);
    std::cout << "\n7 * 9 = " << int{p} << ", " << int{p} << " / 9 = " << int{f.div(p, 9)} << '\n';

    bool good = f.div(p, 9) == 7 && f.primitive() != 2;
    for (int a = 1; a < f.size(); ++a) {
        const auto x = static_cast<uint8_t>(a);
        good = good && f.mul(x, f.inv(x)) == 1 && f.pow(x, 15) == 1;
    }
    std::cout << "a * (1 / a) = 1 and a^15 = 1 for every a != 0: " << (good ? "yes" : "NO") << '\n';

    try {
        const ruxdi::Field reducible(4, 0x15);  // x^4 + x^2 + 1 = (x^2 + x + 1)^2
        good = false;
    } catch (const ruxdi::Error& e) {
        std::cout << "x^4 + x^2 + 1 refused: " << e.what() << '\n';
        good = good && e.status() == ruxStatusBadArgument;
    }
    return good ? 0 : 1;
}
