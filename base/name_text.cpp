/*
 * Finds the encoding of a stored name by trial, UTF-8 before CP932, and still returns the bytes
 * when neither fits.
 */
#include "base/name_text.h"

#include <optional>
#include <utility>

#include "base/text_codec.h"
#include "base/utf8.h"

namespace morvik::base {

std::string NameTextFromStored(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    if (std::optional<std::string> text = ConvertText(bytes, "CP932", "UTF-8")) {
        return std::move(*text);
    }
    return std::string(bytes);
}

}  // namespace morvik::base
