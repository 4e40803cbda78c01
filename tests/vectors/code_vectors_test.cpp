// Password to public key code, for passwords of every kind a person types: every code ever
// registered was derived this way, so none of these answers may change.

#include <gtest/gtest.h>

#include "keys/key_code.h"
#include "keys/password_rules.h"
#include "keys/password_text.h"
#include "vectors/vector_file.h"

namespace morvik::keys {
namespace {

using morvik::testing::FromHex;
using morvik::testing::KnownAnswer;

class CodeVector : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(CodeVector, PasswordGivesItsCode) {
    const KnownAnswer& vector = GetParam();
    const std::optional<std::string> bytes = Utf8ToCp932(vector.Field("password"));
    if (vector.Field("cp932") == "none") {
        EXPECT_EQ(bytes, std::nullopt);
        return;
    }
    ASSERT_EQ(bytes, FromHex(vector.Field("cp932"), vector.name));
    const std::optional<std::string> code = DeriveKeyCode(*bytes);
    if (vector.Field("code") == "none") {
        EXPECT_EQ(code, std::nullopt);
    } else {
        EXPECT_EQ(code, vector.Field("code"));
        EXPECT_TRUE(PasswordMatchesCode(*bytes, vector.Field("code")));
    }
}

TEST_P(CodeVector, OnlyPasswordsOfTheRegisteredLengthsCanBeRegistered) {
    const KnownAnswer& vector = GetParam();
    if (vector.Field("cp932") == "none") {
        return;
    }
    const std::size_t length = FromHex(vector.Field("cp932"), vector.name).size();
    EXPECT_EQ(CheckPasswordLength(length) == PasswordLength::kFits,
              vector.Field("registrable") == "yes");
}

TEST(PasswordMatchesCode, OnlyThePasswordOfTheCodeMatches) {
    const std::string code = *DeriveKeyCode("abcde");
    EXPECT_TRUE(PasswordMatchesCode("abcde", code));
    EXPECT_FALSE(PasswordMatchesCode("abcdf", code));
    EXPECT_FALSE(PasswordMatchesCode("abcde", code + "A"));
    // Longer than the derivation takes: no code at all, so not even the empty one.
    EXPECT_FALSE(PasswordMatchesCode(std::string(kMaxKeyCodeInput + 1, 'x'), ""));
}

INSTANTIATE_TEST_SUITE_P(Vectors, CodeVector,
                         ::testing::ValuesIn(morvik::testing::KnownAnswers("code")),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace morvik::keys
