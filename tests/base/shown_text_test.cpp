/*
 * Checks the text shown to a person: readable characters stay, while control characters and bytes
 * that are not valid UTF-8 become printable escapes. ShownText runs over a table of cases;
 * ShownLines differs in letting line feeds through.
 */
#include "base/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace morvik::base {
namespace {

struct ShownCase {
    const char* label;
    std::string text;
    std::string shown;
};

class ShownTextCases : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownTextCases, EscapeWhatCouldDriveATerminal) {
    EXPECT_EQ(ShownText(GetParam().text), GetParam().shown);
    // The escapes are printable: showing the shown text again changes nothing.
    EXPECT_EQ(ShownText(GetParam().shown), GetParam().shown);
}

// A backslash is not escaped itself, which is why showing a text twice changes nothing. In
// Cp932Bytes the 0x5C therefore stays a plain backslash between the escapes of 0x97 and 0x92.
// C1Csi splits its literal because the hex escape would otherwise swallow the 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTextCases,
    ::testing::Values(ShownCase{"Japanese", "予定表.xls", "予定表.xls"},
                      ShownCase{"Ascii", "/home/a b/report.txt", "/home/a b/report.txt"},
                      ShownCase{"Backslash", "C:\\DATA", "C:\\DATA"},
                      ShownCase{"Escape", "\x1B[2Jx", "\\x1B[2Jx"},
                      ShownCase{"TitleSequence", "\x1B]0;t\x07", "\\x1B]0;t\\x07"},
                      ShownCase{"LineBreaks", "a\r\nb", "a\\x0D\\x0Ab"},
                      ShownCase{"Delete", "a\x7F", "a\\x7F"},
                      ShownCase{"C1Csi",
                                "a\xC2\x9B"
                                "2J",
                                "a\\u009B2J"},
                      ShownCase{"Cp932Bytes", "\x97\x5C\x92\xE8", "\\x97\\\\x92\\xE8"},
                      ShownCase{"CutUtf8", "\xE4\xBA", "\\xE4\\xBA"},
                      ShownCase{"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(ShownLines, KeepLineBreaksAndEscapeTheRest) {
    // The carriage return is escaped even though the line feed is kept.
    EXPECT_EQ(ShownLines("一行目\n\x1B[1A二行目\r"), "一行目\n\\x1B[1A二行目\\x0D");
}

}  // namespace
}  // namespace morvik::base
