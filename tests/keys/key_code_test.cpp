#include "keys/key_code.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "keys/code_table.h"

namespace morvik::keys {
namespace {

std::string Entries(std::initializer_list<int> indices) {
    std::string code;
    for (const int i : indices) {
        code.push_back(kCodeTable[static_cast<std::size_t>(i)]);
    }
    return code;
}

// The pair value v gives the code character at table index (2 * v) mod 78.
char ForPairValue(int v) {
    return kCodeTable[static_cast<std::size_t>(2 * v % 78)];
}

TEST(CodeTable, HoldsDistinctPrintableCharactersWithoutQuotesOrSpace) {
    for (const char ch : kCodeTable) {
        EXPECT_GE(ch, 0x21);
        EXPECT_LE(ch, 0x7E);
        EXPECT_NE(ch, '"');
        EXPECT_NE(ch, '\'');
        EXPECT_EQ(kCodeTable.find(ch), kCodeTable.rfind(ch)) << ch;
    }
}

TEST(FillCodeTable, WrapsAroundTheTable) {
    // The windows written out: the table from the rotation on, and again from its start.
    const std::pair<unsigned, std::string_view> cases[] = {
        {0,
         "A#B$C%D&E(F)G*H+J-K/L<M=N>P?Q@R[S]T_U{V}W~XYZ!abcdefghijkmnpqrstuvwxyz23456789"
         "A#B$C%D&E(F)G*H+J-K/L<"},
        {99,
         "<M=N>P?Q@R[S]T_U{V}W~XYZ!abcdefghijkmnpqrstuvwxyz23456789"
         "A#B$C%D&E(F)G*H+J-K/L<M=N>P?Q@R[S]T_U{V}W~X"},
    };
    for (const auto& [rotation, expected] : cases) {
        std::array<char, kCodeWindowSize> window{};
        FillCodeTable(window, rotation);
        EXPECT_EQ(std::string_view(window.data(), window.size()), expected) << rotation;
    }
}

TEST(DeriveKeyCode, WorkedExampleAbc) {
    // Running sums 97, 195, 294; values 106, 117, 128; complement 893882871; pair values
    // 80, 36, 87, 82 and 14 for the lone last digit with its partner 57.
    EXPECT_EQ(DeriveKeyCode("abc"), Entries({4, 72, 18, 8, 28}));
    const std::string code = *DeriveKeyCode("abc");
    EXPECT_EQ(code, std::string({ForPairValue(80), ForPairValue(36), ForPairValue(87),
                                 ForPairValue(82), ForPairValue(14)}));
}

struct DigitCase {
    const char* name;
    std::string input;
    std::string expected;
};

class DeriveKeyCodeDigits : public ::testing::TestWithParam<DigitCase> {};

TEST_P(DeriveKeyCodeDigits, GivesTheExpectedCode) {
    EXPECT_EQ(DeriveKeyCode(GetParam().input), GetParam().expected);
}

// Inputs chosen for the value v = (S / 10 + c) mod 256 of each byte, S the running sum.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeriveKeyCodeDigits,
    ::testing::Values(
        // 0xE9: S = 233, v = (23 + 233) mod 256 = 0, digit "0". The lone digit has the
        // complement 9 and the partner 57: p = 57 * 0 = 0, pair value 90.
        DigitCase{"ValueZero", "\xE9", std::string(1, ForPairValue(90))},
        // 0xEB: S = 235, v = 258 mod 256 = 2, digit "2": complement 7, p = 57 * 2 = 114,
        // first digit 1, pair value 71.
        DigitCase{"ValueBelowTen", "\xEB", std::string(1, ForPairValue(71))},
        // 0xEB 0xEB: values 2 and (47 + 235) mod 256 = 26, digits "226". Pair (2, 2):
        // complement 7, p = 4, value 74; lone 6: complement 3, p = 342, value 33.
        DigitCase{"OddDigitStringUsesPartner57", "\xEB\xEB",
                  std::string({ForPairValue(74), ForPairValue(33)})},
        DigitCase{"EmptyInputGivesEmptyCode", "", ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DeriveKeyCode, FiveThreeDigitValuesGiveEightCharacters) {
    // 'd' = 100: S = 100, 10 + 100 = 110; every further 'd' keeps v at three digits.
    const std::string input = "ddddd";
    const std::optional<std::string> code = DeriveKeyCode(input);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->size(), 8u);  // 15 digits -> 7 pairs and a lone digit
}

TEST(DeriveKeyCode, HighBytesEnterTheSumUnsigned) {
    // 0xFF counts as 255: S = 255, v = (25 + 255) mod 256 = 24, digits "24": complement 7,
    // p = 4 * 2 = 8, pair value 78. Taken as -1 it would give another code.
    EXPECT_EQ(DeriveKeyCode("\xFF"), std::string(1, ForPairValue(78)));
}

TEST(DeriveKeyCode, RefusesInputOver85Bytes) {
    EXPECT_TRUE(DeriveKeyCode(std::string(85, '\xFF')));
    EXPECT_EQ(DeriveKeyCode(std::string(86, 'a')), std::nullopt);
}

TEST(DeriveKeyCode, CodesOfRegisteredLengthsAreThreeToThirtyCharacters) {
    for (std::size_t n = 5; n <= 20; ++n) {
        for (const char fill : {'\x01', 'a', '\xFF'}) {
            const std::optional<std::string> code = DeriveKeyCode(std::string(n, fill));
            ASSERT_TRUE(code);
            EXPECT_GE(code->size(), 3u);
            EXPECT_LE(code->size(), 30u);
            for (const char ch : *code) {
                EXPECT_NE(kCodeTable.find(ch), std::string_view::npos);
            }
        }
    }
}

}  // namespace
}  // namespace morvik::keys
