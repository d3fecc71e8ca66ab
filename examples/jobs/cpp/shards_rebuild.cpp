// Shards a file's bytes (the file named on the command line, by default this program
// itself) into 10 data shards, adds 4 parity shards with RS(14, 10) over GF(2^8), loses 4
// shards (two of data, two of parity), rebuilds them and puts the file's bytes back
// together. Exit status 0 when the rebuilt stripe and the file's bytes equal the originals.
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "ruxdi.hpp"

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : argv[0];
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.empty()) {
        std::cerr << "cannot read " << path << '\n';
        return 1;
    }
    const int n = 14, k = 10;
    const ruxdi::ShardCodec codec(ruxdi::Field(8, 0x11D), n, k, 1);

    // Shard i holds bytes i * len ... (i + 1) * len - 1 of the file, the last padded with 0.
    const size_t len = (file.size() + k - 1) / k;
    std::vector<std::vector<uint8_t>> stripe(n, std::vector<uint8_t>(len, 0));
    for (size_t i = 0; i < file.size(); ++i) stripe[i / len][i % len] = file[i];
    std::vector<uint8_t*> shards;
    for (auto& s : stripe) shards.push_back(s.data());
    codec.encode(shards.data(), shards.data() + k, len);
    const auto original = stripe;
    std::cout << path << ": " << file.size() << " bytes in " << k << " data shards of " << len << " bytes, "
              << n - k << " parity shards\n";

    const int32_t lost[] = {1, 7, 10, 13};
    for (int32_t i : lost) stripe[static_cast<size_t>(i)].assign(len, 0xEE);
    const ruxdi::ShardCodec::Rebuilt r = codec.rebuild(lost, 4, shards.data(), len);

    std::vector<uint8_t> back;
    for (int i = 0; i < k; ++i) back.insert(back.end(), stripe[static_cast<size_t>(i)].begin(), stripe[static_cast<size_t>(i)].end());
    back.resize(file.size());
    const bool good = stripe == original && back == file && r.badCount == 0;
    std::cout << "lost shards 1, 7, 10, 13; rebuilt: " << (good ? "every byte equal" : "DIFFERS") << '\n';
    return good ? 0 : 1;
}
