#pragma once

#include <cstdint>
#include <span>

namespace morvik::archiver::lh5 {

// Optimal prefix-code lengths for the given symbol frequencies with no code longer than
// max_length bits (package-merge). Unused symbols get length 0. With two or more used symbols
// the code is complete (Kraft sum exactly 1); with fewer, every length is 0, since a table's
// single-symbol form codes its one symbol in zero bits. Needs at most 2^max_length used
// symbols. lengths must be as long as freq.
void LimitedCodeLengths(std::span<const std::uint32_t> freq, int max_length,
                        std::span<std::uint8_t> lengths);

// Canonical code values for the given lengths: shorter codes first and, within one length,
// lower symbols first. codes must be as long as lengths; unused symbols get 0.
void CanonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes);

}  // namespace morvik::archiver::lh5
