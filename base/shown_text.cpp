/*
 * Copies text one UTF-8 character at a time, replacing control characters and invalid bytes with
 * printable escapes; both public functions share the loop and differ only in whether a line feed
 * passes through.
 */
#include "base/shown_text.h"

#include <cstdint>
#include <cstdio>

#include "base/utf8.h"

namespace morvik::base {

namespace {

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

std::string Escape(std::string_view text, bool keep_line_breaks) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const Utf8Character ch = FirstUtf8Character(text);
        if (ch.length == 0) {
            // Without the cast, a signed char holding 0xFF would be extended to 0xFFFFFFFF.
            AppendEscape(out, "\\x%02X", static_cast<std::uint8_t>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        const std::uint32_t cp = ch.code_point;
        if (cp == '\n' && keep_line_breaks) {
            out += '\n';
        } else if (cp < 0x20 || cp == 0x7F) {
            AppendEscape(out, "\\x%02X", cp);
        } else if (cp >= 0x80 && cp <= 0x9F) {
            AppendEscape(out, "\\u%04X", cp);
        } else {
            out.append(text.substr(0, ch.length));
        }
        text.remove_prefix(ch.length);
    }
    return out;
}

}  // namespace

std::string ShownText(std::string_view text) {
    return Escape(text, false);
}

std::string ShownLines(std::string_view text) {
    return Escape(text, true);
}

}  // namespace morvik::base
