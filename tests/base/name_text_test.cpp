/*
 * Checks how the bytes of a stored name become UTF-8 text, with one test run per row of a table.
 */
#include "base/name_text.h"

#include <gtest/gtest.h>

#include <string>

namespace morvik::base {
namespace {

struct NameCase {
    const char* label;
    std::string stored;
    std::string text;
};

class NameTextCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTextCases, ReadUtf8ThenCp932ElseKeepTheBytes) {
    EXPECT_EQ(NameTextFromStored(GetParam().stored), GetParam().text);
}

// The first character of Cp932TrailByte5C ends in 0x5C, the ASCII backslash, which must stay part
// of it. Labels go into the test names, where GoogleTest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTextCases,
    ::testing::Values(NameCase{"Ascii", "FOO.TXT", "FOO.TXT"},
                      NameCase{"Utf8", "写真.jpg", "写真.jpg"},
                      NameCase{"Cp932", "\x8E\xCA\x90\x5E.jpg", "写真.jpg"},
                      NameCase{"Cp932TrailByte5C", "\x83\x5C\x83\x74\x83\x67", "ソフト"},
                      // Valid in both: UTF-8 comes first.
                      NameCase{"ValidInBoth", "\xC3\xBD", "ý"},
                      NameCase{"Neither", "\x80\xFF", "\x80\xFF"}, NameCase{"Empty", "", ""}),
    [](const auto& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace morvik::base
