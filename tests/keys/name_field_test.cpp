/*
 * Checks the two strings built with the block transform: the check string, made of a fixed
 * signature part and a part derived from the key, and the name field, which is stored at the end
 * of a 256-byte header. The check string tests recompute the bytes from the signature and the key;
 * the name field tests encode a name, place it in a header and decode it again.
 */
#include "keys/name_field.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "keys/block_transform.h"
#include "keys/code_table.h"

namespace morvik::keys {
namespace {

TEST(CheckString, FirstPartIsTheSignatureTransformedWithItself) {
    const std::string_view prefix = CheckStringPrefix();
    ASSERT_EQ(prefix.size(), kCheckPrefixLength);
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Byte i is signature[12 - i] + signature[i].
        const int expected = (kSignatureText[12 - i] + kSignatureText[i]) % 256;
        EXPECT_EQ(static_cast<std::uint8_t>(prefix[i]), expected);
        EXPECT_NE(prefix[i], '\0');
    }
}

struct CheckCase {
    const char* name;
    std::string key;
    // Number of leading positions i before key[i] first equals key[L-1-i]. In "ABCBZ" A and Z
    // differ but B meets B, so m = 1; in "ABCD" no position matches and all 4 count.
    std::size_t key_part;  // m
};

class CheckStringLength : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckStringLength, KeyPartEndsWhereTheKeyMirrorsItself) {
    const std::string check = MakeCheckString(GetParam().key);
    EXPECT_EQ(check.size(), kCheckPrefixLength + GetParam().key_part);
    EXPECT_EQ(check.substr(0, kCheckPrefixLength), CheckStringPrefix());
    // The key part is key[i] - key[L-1-i].
    const std::string& key = GetParam().key;
    for (std::size_t i = 0; i < GetParam().key_part; ++i) {
        // The casts bring a negative difference into byte range: for "ABCDE" the first byte is 'A'
        // - 'E' = -4, stored as 252. With m = 0 the loop does not run, so the empty key never
        // reaches size() - 1.
        EXPECT_EQ(static_cast<std::uint8_t>(check[kCheckPrefixLength + i]),
                  static_cast<std::uint8_t>(key[i] - key[key.size() - 1 - i]));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, CheckStringLength,
                         ::testing::Values(CheckCase{"OneCharacter", "Q", 0},
                                           CheckCase{"EqualFirstAndLast", "AxyzA", 0},
                                           CheckCase{"OddLengthStopsByTheMiddle", "ABCDE", 2},
                                           CheckCase{"EvenLengthNoMirror", "ABCD", 4},
                                           CheckCase{"MirrorInside", "ABxCA", 0},
                                           CheckCase{"MirrorAtSecond", "ABCBZ", 1},
                                           CheckCase{"EmptyKey", "", 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CheckString, OddKeysHaveAtMostHalfTheirLengthInTheKeyPart) {
    // In an odd key the middle character is compared with itself, which ends the key part there:
    // length 29 allows at most 14 bytes.
    for (std::size_t length = 1; length <= 29; length += 2) {
        std::string key;
        for (std::size_t i = 0; i < length; ++i) {
            // 7 and 90 share no factor, so up to 29 characters all differ and nothing before the
            // middle can end the key part.
            key.push_back(static_cast<char>('!' + (i * 7) % 90));
        }
        EXPECT_LE(MakeCheckString(key).size(), kCheckPrefixLength + (length - 1) / 2);
    }
}

TEST(NameField, EncodesBehindAZeroAndDecodesFromTheHeaderEnd) {
    const std::string key = "k3Y";
    const std::string field = EncodeNameField(key, "FOO.TXT");
    ASSERT_EQ(field.size(), 8u);
    EXPECT_EQ(field[0], '\0');

    std::array<std::uint8_t, 256> header{};
    // The filling is non-zero, so the field's own leading zero at 248 is the only one up to that
    // point and has to mark where the name begins. The field's 8 bytes, the zero and 7 for the
    // name, end exactly at 256.
    header.fill(0x55);
    std::copy(field.begin(), field.end(), header.begin() + 248);
    EXPECT_EQ(header[248], 0);
    EXPECT_EQ(DecodeNameField(key, header), "FOO.TXT");
}

TEST(NameField, EmptyWhenTheLastHeaderByteIsZero) {
    std::array<std::uint8_t, 256> header{};
    header.fill(0x41);
    // The name is stored up against the header's end, so a zero in byte 255 leaves no room for
    // one, whatever the bytes before it hold.
    header[255] = 0;
    EXPECT_EQ(DecodeNameField("key", header), "");
}

}  // namespace
}  // namespace morvik::keys
