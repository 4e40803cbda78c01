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

// The loops a BlockKey can run, from the plainest to the fastest. Each one gives the same bytes;
// tests run every one that the processor has.
enum class BlockLoops { kScalar, kSsse3, kAvx2, kAvx512 };

// Whether this processor (and system) can run those loops; kScalar always.
bool HasBlockLoops(BlockLoops loops);

// The hot-loop form of the transform: the key stream (the byte added at each offset of a
// block) is computed once per key, so transforming a block is one reversal and one addition
// per byte, done in vector registers on processors that can reverse bytes there.
class BlockKey {
  public:
    // With the fastest loops this processor has.
    explicit BlockKey(std::string_view key);
    // With the given loops, which HasBlockLoops must allow.
    BlockKey(std::string_view key, BlockLoops loops);

    // out[t] = in[n-1-t] + stream[t]. `in` and `out` must not overlap; n <= kMaxStreamBlock.
    void Encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n) const;

    // out[n-1-t] = in[t] - stream[t]. `in` and `out` must not overlap; n <= kMaxStreamBlock.
    void Decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n) const;

    // Consecutive blocks in one call, block i being lengths[i] (at most kMaxStreamBlock) bytes
    // long: a stream's blocks are 32 to 252 bytes, so a call per block would cost about as
    // much as the bytes. `in` and `out` hold the sum of the lengths and must not overlap.
    void EncryptRun(const std::uint8_t* in, std::uint8_t* out,
                    std::span<const std::size_t> lengths) const;
    void DecryptRun(const std::uint8_t* in, std::uint8_t* out,
                    std::span<const std::size_t> lengths) const;

  private:
    using Run = void (*)(const std::uint8_t* in, std::uint8_t* out, const std::size_t* lengths,
                         std::size_t count, const std::uint8_t* stream);
    std::array<std::uint8_t, kMaxStreamBlock> stream_{};
    Run encrypt_;
    Run decrypt_;
};

}  // namespace morvik::keys
