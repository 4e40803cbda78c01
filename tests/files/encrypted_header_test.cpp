#include "files/encrypted_header.h"

#include <gtest/gtest.h>

#include "keys/name_field.h"

namespace morvik::files {
namespace {

TEST(EncryptedHeader, PlacesCheckStringAndNameField) {
    const std::string code = "ABCD";  // no mirror: m = 4
    const Header header = BuildHeader(code, "FOO.DATA");
    const std::string check = keys::MakeCheckString(code);
    ASSERT_EQ(check.size(), 17u);
    EXPECT_EQ(std::string(header.begin(), header.begin() + 17), check);
    EXPECT_EQ(header[17], 0);
    EXPECT_EQ(header[247], 0);  // start of the 8-byte name field
    EXPECT_NE(header[248], 0);
    // The filler between the two is zero.
    EXPECT_TRUE(
        std::all_of(header.begin() + 18, header.begin() + 247, [](auto b) { return b == 0; }));
    EXPECT_EQ(ReadStoredName(header, code), "FOO.DATA");
    EXPECT_TRUE(HeaderMatchesCode(header, kHeaderSize, code));
}

TEST(EncryptedHeader, CheckComparesTheWholeNulTerminatedString) {
    const Header header = BuildHeader("ABCD", "x");
    EXPECT_FALSE(HeaderMatchesCode(header, kHeaderSize, "ABCE"));
    EXPECT_FALSE(HeaderMatchesCode(header, kHeaderSize, "ABC"));       // shorter check string
    EXPECT_FALSE(HeaderMatchesCode(header, kHeaderSize - 1, "ABCD"));  // short file
    // Codes whose first and last characters are equal share the 13-byte check string.
    const Header mirrored = BuildHeader("QxyQ", "x");
    EXPECT_TRUE(HeaderMatchesCode(mirrored, kHeaderSize, "Z12Z"));
}

TEST(EncryptedHeader, NameAndKeyPartMayFillTheHeaderExactly) {
    const std::string code = "ABCD";      // m = 4
    const std::string longest(238, 'n');  // n + m = 242
    EXPECT_EQ(CheckStoredName(code, longest), StoredNameProblem::kNone);
    const Header header = BuildHeader(code, longest);
    EXPECT_EQ(header[17], 0);  // both the check string's end and the name field's start
    EXPECT_EQ(ReadStoredName(header, code), longest);
    EXPECT_EQ(CheckStoredName(code, longest + "n"), StoredNameProblem::kTooLong);
    EXPECT_THROW(BuildHeader(code, longest + "n"), std::invalid_argument);
}

TEST(EncryptedHeader, RefusesANameWithAZeroAmongItsTransformedBytes) {
    // 0xBF + 'A' (0x41) = 0x100: the one-byte name transforms to zero.
    EXPECT_EQ(CheckStoredName("A", "\xBF"), StoredNameProblem::kZeroByte);
    EXPECT_EQ(CheckStoredName("B", "\xBF"), StoredNameProblem::kNone);
}

}  // namespace
}  // namespace morvik::files
