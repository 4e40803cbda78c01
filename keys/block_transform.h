#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace morvik::keys {

// A key is used up to its first NUL (or its end), followed by one NUL of value 0: the key
// bytes k[0] .. k[L-1], 0 are added cyclically, starting afresh at k[0] in every block.

// Reverses the block, then adds the key cyclically. Any length; zero leaves it unchanged.
void EncryptBlock(std::span<std::uint8_t> block, std::string_view key);

// The exact inverse of EncryptBlock with the same key and length.
void DecryptBlock(std::span<std::uint8_t> block, std::string_view key);

// Longest block that a BlockKey transforms: the key stream is precomputed this far. Block
// lengths of the file format never exceed 254 bytes.
inline constexpr std::size_t kMaxStreamBlock = 1024;

// The hot-loop form of the transform: the key stream (the byte added at each offset of a
// block) is computed once per key, so transforming a block is one reversal and one addition
// per byte, done in vector registers on processors that can reverse bytes there.
class BlockKey {
  public:
    explicit BlockKey(std::string_view key);

    // out[t] = in[n-1-t] + stream[t]. `in` and `out` must not overlap; n <= kMaxStreamBlock.
    void Encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n) const;

    // out[n-1-t] = in[t] - stream[t]. `in` and `out` must not overlap; n <= kMaxStreamBlock.
    void Decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n) const;

  private:
    using Loop = void (*)(const std::uint8_t* in, std::uint8_t* out, std::size_t n,
                          const std::uint8_t* stream);
    std::array<std::uint8_t, kMaxStreamBlock> stream_{};
    Loop encrypt_;
    Loop decrypt_;
};

}  // namespace morvik::keys
