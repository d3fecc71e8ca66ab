// The C++ header in a few lines: protect a message with RS(255, 223) over GF(2^8), damage
// the protected bytes, decode them back and print where they were corrected.
//
// Each chunk of 223 message bytes is stored with its 32 parity bytes and can lose up to 16
// bytes at unknown places (errors), or 32 at known places (erasures), or any mix with
// 2 (errors) + (erasures) <= 32. Exit status 0 when the message came back intact.
#include <iostream>
#include <string>
#include <vector>

#include "ruxdi.hpp"

int main() {
    const std::string text = "Reed-Solomon codes add parity so that damaged data can be restored exactly.";
    const std::vector<uint8_t> message(text.begin(), text.end());

    // Protect and decode: the whole use of the library.
    const ruxdi::Codec codec(ruxdi::Field(8, 0x11D), 255, 223, 2);
    std::vector<uint8_t> stored = codec.encode(message.data(), message.size());
    stored[3] ^= 0x55;                // an error where the reader does not know it
    stored[40] = 0;                   // a byte the reader knows is lost (an erasure)
    const size_t erased[] = {40};
    const ruxdi::Codec::Decoded decoded = codec.decode(stored.data(), stored.size(), erased, 1);

    std::cout << "message: " << message.size() << " bytes, stored: " << stored.size() << " bytes\n";
    std::cout << "corrected positions:";
    for (size_t p : decoded.positions) std::cout << ' ' << p;
    std::cout << "\nrestored: " << (decoded.message == message ? "yes" : "no") << '\n';
    return decoded.message == message && decoded.positions == std::vector<size_t>{3, 40} ? 0 : 1;
}
