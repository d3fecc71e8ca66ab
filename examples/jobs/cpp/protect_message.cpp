// Protects a message of any length with RS(255, 223) over GF(2^8): every 223 bytes are
// stored with 32 parity bytes, the last chunk shorter. Damages 16 bytes in each chunk and
// decodes. Exit status 0 when the message came back intact.
#include <iostream>
#include <string>
#include <vector>

#include "ruxdi.hpp"

int main() {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "Line " + std::to_string(i) + " of a message worth keeping.\n";
    const std::vector<uint8_t> message(text.begin(), text.end());

    const ruxdi::Codec codec(ruxdi::Field(8, 0x11D), 255, 223, 2);
    std::vector<uint8_t> stored = codec.encode(message.data(), message.size());
    std::cout << message.size() << " message bytes stored in " << stored.size() << " bytes\n";

    for (size_t chunk = 0; chunk * 255 < stored.size(); ++chunk)
        for (size_t i = 0; i < 16; ++i) {
            const size_t at = chunk * 255 + i * 7;
            if (at < stored.size()) stored[at] ^= 0xA5;
        }
    const ruxdi::Codec::Decoded decoded = codec.decode(stored.data(), stored.size());
    const bool intact = decoded.message == message;
    std::cout << decoded.positions.size() << " damaged bytes corrected; message " << (intact ? "intact" : "DIFFERS")
              << '\n';
    return intact ? 0 : 1;
}
