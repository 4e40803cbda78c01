#include "keys/key_code.h"

#include <array>
#include <cstdint>

#include "base/secret_bytes.h"
#include "keys/code_table.h"

namespace morvik::keys {

namespace {

// The digit string has at most three digits per input byte.
constexpr std::size_t kMaxDigits = 3 * kMaxKeyCodeInput;

// Partner of a lone last digit: the digit string's terminating NUL read as a digit,
// that is '9' - 0.
constexpr unsigned kLoneDigitPartner = 57;

unsigned FirstDecimalDigit(unsigned value) {
    while (value >= 10) {
        value /= 10;
    }
    return value;
}

}  // namespace

void FillCodeTable(std::span<char, kCodeWindowSize> window, unsigned rotation) {
    for (std::size_t k = 0; k < window.size(); ++k) {
        window[k] = kCodeTable[(rotation + k) % kCodeTable.size()];
    }
}

std::optional<std::string> DeriveKeyCode(std::string_view password) {
    if (password.size() > kMaxKeyCodeInput) {
        return std::nullopt;
    }

    // Stage 1: the digit string of the running sums.
    std::array<std::uint8_t, kMaxDigits> digits{};
    std::size_t digit_count = 0;
    unsigned running_sum = 0;
    for (const char ch : password) {
        const unsigned byte = static_cast<std::uint8_t>(ch);
        running_sum += byte;
        const unsigned value = (running_sum / 10 + byte) % 256;
        if (value >= 100) {
            digits[digit_count++] = static_cast<std::uint8_t>(value / 100);
        }
        if (value >= 10) {
            digits[digit_count++] = static_cast<std::uint8_t>(value / 10 % 10);
        }
        digits[digit_count++] = static_cast<std::uint8_t>(value % 10);
    }

    // Stages 2 and 3: complement, then one code character per pair of digits. The pair
    // arithmetic works on the digits as they were before the complement.
    std::string code;
    code.reserve((digit_count + 1) / 2);
    std::array<char, kCodeWindowSize> window{};
    for (std::size_t pos = 0; pos < digit_count; pos += 2) {
        const unsigned x = 9 - digits[pos];
        const unsigned b = digits[pos];
        const unsigned a = pos + 1 < digit_count ? digits[pos + 1] : kLoneDigitPartner;
        const unsigned pair_value = 10 * x + FirstDecimalDigit(a * b);
        FillCodeTable(window, pair_value);
        code.push_back(window[pair_value]);
    }
    // The digits tell the password's bytes; the code is all that may outlive the call.
    base::WipeBytes(digits.data(), digits.size());
    return code;
}

}  // namespace morvik::keys
