#include "keys/password_text.h"

#include <gtest/gtest.h>

namespace morvik::keys {
namespace {

TEST(PasswordText, ConvertsUtf8ToShiftJisAndBack) {
    // "パス" in CP932 is 83 70 83 58; a half-width kana is one byte.
    EXPECT_EQ(Utf8ToCp932("\xE3\x83\x91\xE3\x82\xB9"), std::string("\x83\x70\x83\x58"));
    EXPECT_EQ(Utf8ToCp932("abc"), "abc");
    EXPECT_EQ(Utf8ToCp932("\xEF\xBD\xB1"), std::string("\xB1"));  // ｱ
    EXPECT_EQ(Cp932ToUtf8("\x83\x70\x83\x58"), std::string("\xE3\x83\x91\xE3\x82\xB9"));
}

TEST(PasswordText, RefusesCharactersCp932CannotHold) {
    EXPECT_EQ(Utf8ToCp932("\xF0\x9F\x98\x80"), std::nullopt);  // an emoji
    EXPECT_EQ(Utf8ToCp932("\xC3\xA9"), std::nullopt);          // é
    EXPECT_EQ(Utf8ToCp932("\xFF"), std::nullopt);              // not UTF-8 at all
}

TEST(PasswordText, CutsAtACharacterBoundary) {
    const std::string text = std::string(19, 'a') + "\x83\x70" + "b";
    EXPECT_EQ(CutCp932(text, 20), std::string(19, 'a'));
    EXPECT_EQ(CutCp932(text, 21), std::string(19, 'a') + "\x83\x70");
    EXPECT_EQ(CutCp932("abc", 20), "abc");
    EXPECT_EQ(CutCp932("\xB1\xB2\xB3", 2), "\xB1\xB2");  // half-width kana are single bytes
}

}  // namespace
}  // namespace morvik::keys
