// Decodes a word with errors (places unknown) and erasures (places known) and prints where
// it was corrected: the changed bytes and the erasures, ascending (an erased byte that was
// right is reported as well). Then the same for a message of two chunks, whose positions
// come back as offsets in the stored data. RS(15, 7) over GF(2^4): 2 errors and 4 erasures
// per codeword are within reach. Exit status 0 when everything came back as expected.
#include <iostream>
#include <vector>

#include "ruxdi.hpp"

int main() {
    const ruxdi::Codec codec(ruxdi::Field(4, 0x13), 15, 7, 2);
    const std::vector<uint8_t> message = {1, 2, 3, 4, 5, 6, 7};
    std::vector<uint8_t> word(15);
    codec.encodeWord(message.data(), word.data());
    const std::vector<uint8_t> sent = word;

    word[2] ^= 9;  // errors
    word[11] ^= 3;
    const int32_t erasures[] = {14, 0, 5, 9};  // 0, 5, 14 changed, 9 left right
    word[0] = 0;
    word[5] ^= 1;
    word[14] ^= 7;
    std::vector<int32_t> positions(static_cast<size_t>(codec.nsym()));
    const int count = codec.decodeWord(word.data(), erasures, 4, positions.data(), ruxdi::Decoder::Euclid);
    positions.resize(static_cast<size_t>(count));
    std::cout << "one codeword, corrected at:";
    for (int32_t p : positions) std::cout << ' ' << p;
    bool good = word == sent && positions == std::vector<int32_t>{0, 2, 5, 9, 11, 14};

    // 10 message bytes: a full chunk (15 stored bytes) and a chunk of 3 + 8 = 11 bytes.
    const std::vector<uint8_t> longer = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    std::vector<uint8_t> stored = codec.encode(longer.data(), longer.size());
    stored[4] ^= 1;   // an error in chunk 0
    stored[17] ^= 2;  // an error in chunk 1, its third stored byte
    const size_t erased[] = {14, 15};  // the last byte of chunk 0 and the first of chunk 1
    const ruxdi::Codec::Decoded decoded = codec.decode(stored.data(), stored.size(), erased, 2);
    std::cout << "\ntwo chunks, corrected at offsets:";
    for (size_t p : decoded.positions) std::cout << ' ' << p;
    good = good && decoded.message == longer && decoded.positions == std::vector<size_t>{4, 14, 15, 17};
    std::cout << '\n' << (good ? "as expected" : "UNEXPECTED RESULT") << '\n';
    return good ? 0 : 1;
}
