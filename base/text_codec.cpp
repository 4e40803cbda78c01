#include "base/text_codec.h"

#include <iconv.h>

namespace morvik::base {

std::optional<std::string> ConvertText(std::string_view text, const char* from, const char* to) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string input(text);
    // A character takes at most four bytes per input byte in the sets used here, plus room for
    // a final shift sequence.
    std::string output(input.size() * 4 + 8, '\0');
    char* in = input.data();
    std::size_t in_left = input.size();
    char* out = output.data();
    std::size_t out_left = output.size();
    const std::size_t converted = ::iconv(cd, &in, &in_left, &out, &out_left);
    const bool flushed =
        ::iconv(cd, nullptr, nullptr, &out, &out_left) != static_cast<std::size_t>(-1);
    ::iconv_close(cd);
    // A count above zero is the number of characters replaced by an approximation.
    if (converted != 0 || in_left != 0 || !flushed) {
        return std::nullopt;
    }
    output.resize(output.size() - out_left);
    return output;
}

}  // namespace morvik::base
