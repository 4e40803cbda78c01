#include "keys/password_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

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

// Text typed under the C or POSIX locale is taken as UTF-8, the encoding terminals send there.
TEST(PasswordText, TheCAndPosixLocalesTakeTypedTextAsUtf8) {
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C", "POSIX"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr);
        EXPECT_STREQ(TypedTextEncoding(), "UTF-8");
        EXPECT_EQ(LocaleToCp932("\xE3\x83\x91\xE3\x82\xB9"), std::string("\x83\x70\x83\x58"));
        base::SecretBytes secret(8);
        EXPECT_TRUE(LocaleToCp932("a\xE3\x83\x91", secret));
        EXPECT_EQ(secret.view(), std::string("a\x83\x70"));
        EXPECT_FALSE(LocaleToCp932("\xC3\xA9", secret));
        EXPECT_TRUE(secret.empty());
    }
    std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
}  // namespace morvik::keys
