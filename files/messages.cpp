/*
 * Fills numbered placeholders in message texts, passing each value through base::ShownText.
 */
#include "files/messages.h"

#include <vector>

#include "base/shown_text.h"

namespace morvik::files {

std::string FormatMessage(std::string_view text, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> values(args);
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t index = static_cast<std::size_t>(text[i + 1] - '1');
            // A number without an argument stays as written: given one value, %1 is replaced and
            // %3 is kept.
            if (index < values.size()) {
                result += base::ShownText(values[index]);
                // Skips the digit. Inserted text is not scanned again, so a path containing %2
                // cannot pull in another value.
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

}  // namespace morvik::files

namespace morvik::files {

std::string SameNameNotice(std::string_view output_path) {
    return FormatMessage(kRestoreTargetExists, {output_path});
}

}  // namespace morvik::files
