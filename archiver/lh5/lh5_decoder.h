#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "archiver/lh5/lh5_encoder.h"

namespace morvik::archiver::lh5 {

// The three methods that share one stream format and differ in the window and in the number
// of position symbols.
enum class Method { kLh5, kLh6, kLh7 };

// The method of a member's five-character method id ("-lh5-"), or nothing for other methods.
std::optional<Method> MethodFromId(std::string_view id);

// Where packed bytes come from.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to n bytes into out; 0 only at the end of the data. May throw.
    virtual std::size_t Read(std::uint8_t* out, std::size_t n) = 0;
};

enum class DecodeStatus {
    kOk,
    kTruncated,         // the packed data ends before the declared size is reached
    kBadData,           // a table or a block that the format does not allow
    kBadReference,      // a match that reaches before the start of the member
    kPastDeclaredSize,  // the data goes on after the declared size (output stops there)
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::kOk;
    const char* why = "";    // what was wrong, for a reason text; empty when ok
    std::uint64_t size = 0;  // bytes handed to the sink
    bool ok() const { return status == DecodeStatus::kOk; }
};

// A strict, fast -lh5-/-lh6-/-lh7- decoder. Every table is validated (lengths up to 16,
// complete codes, the single-symbol form for one symbol), and the output never passes the
// declared size: a member whose data goes on is cut there and reported. The sink receives
// large pieces and may throw (a person's "stop"); the decoder then stays reusable. One
// decoder holds about 400 KiB and can decode any number of members, one after the other.
class Lh5Decoder {
  public:
    Lh5Decoder();
    ~Lh5Decoder();
    Lh5Decoder(const Lh5Decoder&) = delete;
    Lh5Decoder& operator=(const Lh5Decoder&) = delete;

    DecodeResult Decode(Method method, ByteSource& in, ByteSink& out, std::uint64_t declared);

  private:
    std::vector<std::uint8_t> input_;
    std::vector<std::uint8_t> window_;
};

}  // namespace morvik::archiver::lh5
