#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace morvik::testing {

// n bytes that do not compress: the low byte of each draw of std::mt19937 seeded with seed,
// so a seed gives the same bytes on every run.
inline std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(n, '\0');
    for (char& ch : bytes) {
        ch = static_cast<char>(rng());
    }
    return bytes;
}

// The same bytes as RandomBytes, as a vector.
inline std::vector<std::uint8_t> RandomByteVector(std::size_t n, unsigned seed) {
    const std::string bytes = RandomBytes(n, seed);
    return {bytes.begin(), bytes.end()};
}

}  // namespace morvik::testing
