/*
 * Pins how a code becomes a repeating cycle of block lengths, and which codes are accepted.
 * BlockSchedule judges a code by the lengths it yields, IsUsableCode by its characters.
 */
#include "files/block_schedule.h"

#include <gtest/gtest.h>

namespace morvik::files {
namespace {

TEST(BlockSchedule, PairsNeighbouringCodeBytesAndEndsTheCycleWithTheLastByte) {
    const BlockSchedule two("AB");  // 65 + 66, then 66 + NUL
    ASSERT_TRUE(two.usable());
    EXPECT_EQ(two.period(), 2u);
    EXPECT_EQ(two.Length(0), 131u);
    EXPECT_EQ(two.Length(1), 66u);
    // Index 2 wraps to 0, as the period equals the code's two bytes.
    EXPECT_EQ(two.Length(2), 131u);
    EXPECT_EQ(two.Length(3), 66u);

    // '!' is 33 and its neighbour is the closing NUL, so every block has 33 + 0 bytes.
    const BlockSchedule one("!");
    EXPECT_EQ(one.period(), 1u);
    EXPECT_EQ(one.Length(0), 33u);
    EXPECT_EQ(one.Length(7), 33u);
}

// '!' is 33 and '~' is 126: pairs give 66 and 252, a last '!' alone 33.
TEST(BlockSchedule, PrintableCodesStayBetween33And252) {
    const BlockSchedule low("!!!");
    const BlockSchedule high("~~~");
    EXPECT_EQ(low.Length(0), 66u);
    EXPECT_EQ(low.Length(2), 33u);
    EXPECT_EQ(high.Length(0), 252u);
}

// Bytes count as signed, so 0x80 is -128 and 0xBF is -65; a sum of zero or less rules out the
// whole code.
TEST(BlockSchedule, CodesThatGiveNoValidLengthAreNotUsable) {
    EXPECT_FALSE(BlockSchedule("").usable());
    EXPECT_FALSE(BlockSchedule("\x80\x80").usable());  // signed sum -256
    EXPECT_FALSE(BlockSchedule("A\xBF").usable());     // 65 - 65 = 0
    EXPECT_TRUE(BlockSchedule("AB").usable());
}

// Stricter than usable(): "AB\t" would give the positive lengths 131, 75 and 9, yet is refused for
// its tab. A space is accepted.
TEST(IsUsableCode, AcceptsPrintableAsciiOnly) {
    EXPECT_TRUE(IsUsableCode("Ab3$ ~"));
    EXPECT_FALSE(IsUsableCode(""));
    EXPECT_FALSE(IsUsableCode("AB\x7F"));
    EXPECT_FALSE(IsUsableCode("AB\t"));
    EXPECT_FALSE(IsUsableCode("\xE3\x81\x82"));
}

}  // namespace
}  // namespace morvik::files
