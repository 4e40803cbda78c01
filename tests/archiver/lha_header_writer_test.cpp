/*
 * Builds level-2 headers with BuildLevel2Header and checks them in two ways: byte for byte against
 * a reference, and by reading them back with ParseMemberHeader. The round trips cover the code
 * page mark and every permitted name length, and the last test covers the names that are refused.
 * A change to the layout therefore has to be made in the writer and the parser together.
 */
#include "archiver/lha_header_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "archiver/archiver_test_support.h"
#include "archiver/lha_header.h"

namespace morvik::archiver {
namespace {

using testing::Bytes;
using testing::ToBytes;

// hello4.txt as -lh5- with OS 'M': the header that lhasa, bsdtar and 7z were shown to accept.
TEST(LhaHeaderWriter, WritesTheReferenceLevel2Header) {
    const Bytes name = ToBytes("hello4.txt");
    NewMember m;
    m.name = name;
    m.method = "-lh5-";
    m.packed_size = 28;
    m.original_size = 56;
    m.mtime = 0x65937D26;
    m.file_crc = 0xD8FC;
    // Byte 23 is the OS, 0x4d for 'M', and bytes 27 and 28 hold the header CRC, which covers it;
    // changing any field changes those two bytes as well.
    const Bytes expected = {0x2c, 0x00, 0x2d, 0x6c, 0x68, 0x35, 0x2d, 0x1c, 0x00, 0x00, 0x00,
                            0x38, 0x00, 0x00, 0x00, 0x26, 0x7d, 0x93, 0x65, 0x20, 0x02, 0xfc,
                            0xd8, 0x4d, 0x05, 0x00, 0x00, 0xa4, 0x06, 0x0d, 0x00, 0x01, 0x68,
                            0x65, 0x6c, 0x6c, 0x6f, 0x34, 0x2e, 0x74, 0x78, 0x74, 0x00, 0x00};
    EXPECT_EQ(BuildLevel2Header(m), expected);
}

struct NameCase {
    const char* label;
    Bytes name;
    bool code_page_utf8;
};

TEST(LhaHeaderWriter, MarksUtf8NamesBeyondAsciiWithTheirCodePage) {
    // The third name starts with 0x95, a continuation byte that cannot begin a UTF-8 sequence, so
    // marking it as 65001 would make readers decode it wrongly.
    const NameCase cases[] = {
        {"ascii", ToBytes("plain.txt"), false},
        {"utf-8", ToBytes("\xe8\xa1\xa8\xe7\xa4\xba.txt"), true},
        {"not utf-8 (stored as is, no claim)", {0x95, 0x5c, '.', 't'}, false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        NewMember m;
        m.name = c.name;
        m.method = "-lh0-";
        const Bytes h = BuildLevel2Header(m);
        const HeaderParse p = ParseMemberHeader(h);
        ASSERT_EQ(p.status, HeaderStatus::kOk) << p.error;
        EXPECT_EQ(p.header.name, c.name);
        EXPECT_EQ(p.header.os_id, kOsMsDos);
        EXPECT_EQ(p.header.code_page.has_value(), c.code_page_utf8);
        if (c.code_page_utf8) {
            EXPECT_EQ(*p.header.code_page, 65001u);
        }
    }
}

// A header of 256, 512, ... bytes would begin with 0x00, the end marker. Every name length
// that would produce one must instead give a grown header that still parses.
TEST(LhaHeaderWriter, NeverWritesASizeWithALowZeroByte) {
    int grown = 0;
    for (std::size_t n = 1; n <= kMaxNameBytes; ++n) {
        const Bytes name(n, 'a');
        NewMember m;
        m.name = name;
        m.method = "-lh0-";
        m.packed_size = 0;
        const Bytes h = BuildLevel2Header(m);
        ASSERT_NE(h[0], 0x00) << "name length " << n;
        ASSERT_EQ(h[0] | (h[1] << 8), static_cast<int>(h.size()));
        const HeaderParse p = ParseMemberHeader(h);
        ASSERT_EQ(p.status, HeaderStatus::kOk) << "name length " << n << ": " << p.error;
        ASSERT_EQ(p.header.name, name);
        // Counts the lengths whose plain header would be a multiple of 256: 26 bytes of fixed
        // fields and first next size, 5 for the CRC header, 3 around the name, and the name. The
        // first is n = 222, since 34 + 222 = 256.
        grown += (26 + 5 + 3 + n) % 256 == 0 ? 1 : 0;
    }
    EXPECT_GT(grown, 0);  // the loop did reach the lengths that need growing
}

TEST(LhaHeaderWriter, RefusesEmptyAndOverlongNames) {
    NewMember m;
    m.method = "-lh0-";
    // The name has not been set yet, so this is the empty case. The longest name still allowed,
    // kMaxNameBytes, is covered by the loop in the test above.
    EXPECT_THROW(BuildLevel2Header(m), std::invalid_argument);
    const Bytes long_name(kMaxNameBytes + 1, 'a');
    m.name = long_name;
    EXPECT_THROW(BuildLevel2Header(m), std::invalid_argument);
}

}  // namespace
}  // namespace morvik::archiver
