#include "base/secret_bytes.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <string>

#include "base/text_codec.h"

namespace morvik::base {
namespace {

int Dumpable() {
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
}

TEST(SecretBytes, KeepsTheProcessUndumpableWhileAnyExists) {
    ASSERT_EQ(Dumpable(), 1);
    {
        SecretBytes first(16);
        EXPECT_EQ(Dumpable(), 0);
        {
            const UndumpableScope nested;
            EXPECT_EQ(Dumpable(), 0);
        }
        EXPECT_EQ(Dumpable(), 0);
        {
            // The moved-to one holds the secret, and the process undumpable, from now on.
            const SecretBytes moved(std::move(first));
            EXPECT_EQ(Dumpable(), 0);
        }
        EXPECT_EQ(Dumpable(), 1);
    }
    EXPECT_EQ(Dumpable(), 1);
}

TEST(SecretBytes, HoldsUpToItsCapacityAndWipesWhatItDrops) {
    SecretBytes secret(4);
    for (const char byte : std::string("abcd")) {
        EXPECT_TRUE(secret.PushBack(byte));
    }
    EXPECT_FALSE(secret.PushBack('e'));
    EXPECT_EQ(secret.view(), "abcd");
    secret.Resize(2);
    EXPECT_EQ(secret.view(), "ab");
    // The dropped bytes are zeros in the room, not merely out of view.
    EXPECT_EQ(std::string(secret.room().data(), 4), std::string("ab\0\0", 4));
    secret.Clear();
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(std::string(secret.room().data(), 4), std::string(4, '\0'));
}

TEST(ConvertTextInto, ConvertsCharacterByCharacterIntoTheGivenRoom) {
    struct Case {
        std::string text;
        std::size_t room;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"abc", 8, "abc"},
        {"a\\b~", 8, "a\\b~"},     // CP932 keeps the backslash and the tilde, as iconv does
        {"abc", 2, std::nullopt},  // ASCII that does not fit
        {"\xE3\x83\x91\xE3\x82\xB9", 8, std::string("\x83\x70\x83\x58")},  // パス
        {"a\xEF\xBD\xB1", 8, std::string("a\xB1")},                        // half-width kana
        {"", 1, ""},
        {"\xE3\x83\x91\xE3\x82\xB9", 3, std::nullopt},  // no room for the second character
        {"\xE3\x83", 8, std::nullopt},                  // cut inside a character
        {"\xC3\xA9", 8, std::nullopt},                  // é has no CP932 form
        {"\xFF"
         "a",
         8, std::nullopt},  // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string room(c.room, '\0');
        const std::optional<std::size_t> written = ConvertTextInto(c.text, "UTF-8", "CP932", room);
        ASSERT_EQ(written.has_value(), c.expected.has_value());
        if (written) {
            EXPECT_EQ(room.substr(0, *written), *c.expected);
        }
        if (c.room >= 8) {
            EXPECT_EQ(ConvertText(c.text, "UTF-8", "CP932"), c.expected);
        }
    }
}

}  // namespace
}  // namespace morvik::base
