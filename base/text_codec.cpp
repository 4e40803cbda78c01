#include "base/text_codec.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace morvik::base {

namespace {

// Longest byte sequence of one character in the sets used here, shift sequences included.
constexpr std::size_t kLongestCharacter = 8;

class Converter {
  public:
    Converter(const char* from, const char* to) : cd_(::iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) {
            ::iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts in[0, length) to the end of out; false when it is not one whole character, or
    // has no exact form, or out is full.
    bool Step(const char* in, std::size_t length, std::span<char> out, std::size_t& written,
              int& error) {
        char* in_pointer = const_cast<char*>(in);  // iconv reads the input only
        std::size_t in_left = length;
        char* out_pointer = out.data() + written;
        std::size_t out_left = out.size() - written;
        const std::size_t converted = ::iconv(cd_, &in_pointer, &in_left, &out_pointer, &out_left);
        error = converted == static_cast<std::size_t>(-1) ? errno : 0;
        written = out.size() - out_left;
        // A count above zero is the number of characters replaced by an approximation.
        return converted == 0 && in_left == 0;
    }

    bool Flush(std::span<char> out, std::size_t& written) {
        char* out_pointer = out.data() + written;
        std::size_t out_left = out.size() - written;
        const bool flushed =
            ::iconv(cd_, nullptr, nullptr, &out_pointer, &out_left) != static_cast<std::size_t>(-1);
        written = out.size() - out_left;
        return flushed;
    }

    // Puts a NUL through the steps between the two sets, over the last character they held.
    void Scrub() {
        std::array<char, kLongestCharacter * 4> scratch{};
        const char nul = '\0';
        std::size_t written = 0;
        int error = 0;
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        Step(&nul, 1, scratch, written, error);
    }

  private:
    iconv_t cd_;
};

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Both sets give the 128 ASCII characters their ASCII bytes, in either direction. Most names and
// passwords are ASCII, and opening a converter loads a module of the C library from disk.
bool AsciiIsUnchanged(const char* from, const char* to) {
    const auto same_for_ascii = [](const char* set) {
        return std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "CP932") == 0;
    };
    return same_for_ascii(from) && same_for_ascii(to);
}

}  // namespace

std::optional<std::size_t> ConvertTextInto(std::string_view text, const char* from, const char* to,
                                           std::span<char> out) {
    if (AsciiIsUnchanged(from, to) && IsAscii(text)) {
        if (text.size() > out.size()) {
            return std::nullopt;
        }
        std::copy(text.begin(), text.end(), out.begin());
        return text.size();
    }
    Converter converter(from, to);
    if (!converter.ok()) {
        return std::nullopt;
    }
    std::size_t written = 0;
    std::size_t pos = 0;
    bool valid = true;
    while (valid && pos < text.size()) {
        // The shortest start that iconv takes as a whole character.
        std::size_t length = 1;
        for (;;) {
            int error = 0;
            if (converter.Step(text.data() + pos, length, out, written, error)) {
                pos += length;
                break;
            }
            if (error != EINVAL || length == kLongestCharacter || pos + length == text.size()) {
                valid = false;
                break;
            }
            ++length;
        }
    }
    valid = valid && converter.Flush(out, written);
    converter.Scrub();
    if (!valid) {
        return std::nullopt;
    }
    return written;
}

std::optional<std::string> ConvertText(std::string_view text, const char* from, const char* to) {
    // A character takes at most four bytes per input byte in the sets used here, plus room for
    // a final shift sequence.
    std::string output(text.size() * 4 + 8, '\0');
    const std::optional<std::size_t> written = ConvertTextInto(text, from, to, output);
    if (!written) {
        return std::nullopt;
    }
    output.resize(*written);
    return output;
}

}  // namespace morvik::base
