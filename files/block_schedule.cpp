/*
 * Turns a code into a repeating cycle of block lengths, one per byte before the first NUL. A sum
 * below 1 is stored as 1 and marks the schedule unusable, so usable() must be asked first.
 */
#include "files/block_schedule.h"

#include <algorithm>

#include "keys/block_transform.h"

namespace morvik::files {

BlockSchedule::BlockSchedule(std::string_view code) {
    code = code.substr(0, std::min(code.find('\0'), code.size()));
    bool in_range = !code.empty();
    for (std::size_t i = 0; i < code.size(); ++i) {
        const int first = static_cast<signed char>(code[i]);
        // "AB" (65, 66) gives the lengths 131 and 66.
        const int second = i + 1 < code.size() ? static_cast<signed char>(code[i + 1]) : 0;
        const int length = first + second;
        in_range = in_range && length >= 1 && length <= static_cast<int>(keys::kMaxStreamBlock);
        lengths_.push_back(length > 0 ? static_cast<std::size_t>(length) : 1);
    }
    // Length() divides by the cycle's size, which therefore must not be zero.
    if (lengths_.empty()) {
        lengths_.push_back(1);
    }
    usable_ = in_range;
}

bool IsUsableCode(std::string_view code) {
    return !code.empty() &&
           std::all_of(code.begin(), code.end(), [](char ch) { return ch >= 0x20 && ch <= 0x7E; });
}

}  // namespace morvik::files
