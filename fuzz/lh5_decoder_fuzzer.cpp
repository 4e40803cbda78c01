// libFuzzer target for the -lh5-/-lh6-/-lh7- decoder over arbitrary bytes. The first four
// bytes choose the method, the declared size (up to 1 MiB, so that a run stays fast) and the
// size of the pieces the source hands out; the rest is the packed stream. The decoder must
// end without touching memory it does not own, and never hand out more than the declared
// size, nor less when it reports success.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archiver/lh5/lh5_decoder.h"

namespace {

using morvik::archiver::ByteSink;
using morvik::archiver::lh5::ByteSource;

class PieceSource final : public ByteSource {
  public:
    PieceSource(const std::uint8_t* data, std::size_t size, std::size_t piece)
        : data_(data), size_(size), piece_(piece) {}
    std::size_t Read(std::uint8_t* out, std::size_t n) override {
        const std::size_t take = std::min({n, piece_, size_ - at_});
        std::copy_n(data_ + at_, take, out);
        at_ += take;
        return take;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

class CountingSink final : public ByteSink {
  public:
    explicit CountingSink(std::uint64_t declared) : declared_(declared) {}
    void Write(const std::uint8_t* data, std::size_t n) override {
        total_ += n;
        if (total_ > declared_) {
            std::abort();  // more output than the member declares
        }
        for (std::size_t i = 0; i < n; ++i) {
            checksum_ ^= data[i];  // touches every byte, so that ASan sees each one
        }
    }
    std::uint64_t total() const { return total_; }

  private:
    std::uint64_t declared_;
    std::uint64_t total_ = 0;
    std::uint8_t checksum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using morvik::archiver::lh5::Method;
    if (size < 4) {
        return 0;
    }
    static const Method kMethods[] = {Method::kLh5, Method::kLh6, Method::kLh7};
    const Method method = kMethods[data[0] % 3];
    const std::uint64_t declared = (std::uint64_t{data[1]} | std::uint64_t{data[2]} << 8 |
                                    (std::uint64_t{data[3]} & 0x0F) << 16);
    const std::size_t piece = data[3] >> 4 == 0 ? std::size_t{1} << 16 : data[3] >> 4;
    // One decoder for every input, as extraction keeps one for every member.
    static morvik::archiver::lh5::Lh5Decoder decoder;
    PieceSource in(data + 4, size - 4, piece);
    CountingSink out(declared);
    const auto result = decoder.Decode(method, in, out, declared);
    if (result.size != out.total() || (result.ok() && result.size != declared)) {
        std::abort();
    }
    return 0;
}
