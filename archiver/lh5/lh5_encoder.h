#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace morvik::archiver {

// Where compressed bytes go. The encoder hands over large chunks, never one byte at a time.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // May throw; the encoder then stays unusable and must be dropped.
    virtual void Write(const std::uint8_t* data, std::size_t n) = 0;
};

// Streaming -lh5- compressor: LZSS over an 8 KiB window with static Huffman blocks.
// Feed the member's plain data through Write in chunks of any size, then call Finish once.
// Memory stays bounded whatever the input size: about 1 MiB plus 0.8 MiB per thread. An
// empty input yields an empty stream (packed size 0); the container stores empty files as
// -lh0- anyway.
//
// Inputs above 64 KiB are parsed on several threads; the output is the same for any thread
// count. The sink is only called from the thread that calls Write and Finish. Smaller
// inputs run on the caller's thread alone; many small files gain from compressing several
// members at once, one encoder (with threads = 1) per member, as archiver/add_ahead.h does.
class Lh5Encoder {
  public:
    explicit Lh5Encoder(ByteSink& sink);
    Lh5Encoder(ByteSink& sink, unsigned threads);
    ~Lh5Encoder();
    Lh5Encoder(const Lh5Encoder&) = delete;
    Lh5Encoder& operator=(const Lh5Encoder&) = delete;

    // Compresses data; may pass compressed bytes to the sink.
    void Write(std::span<const std::uint8_t> data);
    // Ends the last block and zero-pads the final byte. Call once, after the last Write.
    void Finish();
    // Compressed bytes handed to the sink so far (the member's packed size after Finish).
    std::uint64_t packed_size() const;

    // libarchive (bsdtar) cannot read a -lh5- stream shorter than this many bytes: it
    // insists on filling its 64-bit bit cache at the first block. Only inputs of a few
    // bytes compress that far; store those as -lh0-.
    static constexpr std::uint64_t kMinReadablePackedSize = 8;

    // Threads the one-argument constructor uses: the processors the calling thread may use
    // (its affinity mask and its cgroup's CPU limit), at most 8.
    static unsigned DefaultThreads();

    // Whether compressing this piece of a member could make it smaller. A member none of
    // whose pieces could is stored (-lh0-) without being parsed: the parse finds nothing in
    // random or already compressed data, and costs most there. Pieces under kMinJudgedBytes
    // are too small to judge and always could.
    static bool CanGain(std::span<const std::uint8_t> piece);
    static constexpr std::size_t kMinJudgedBytes = 4096;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace morvik::archiver
