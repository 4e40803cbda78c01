/*
 * Checks ParseMemberHeader against captured headers at levels 0, 1 and 2, and against members the
 * fixture crafts at levels 1 to 3. The captured archives are shared constants: one table holds
 * their expected fields, and the other tests cut them short or damage them and look at the status
 * that comes back. Four outcomes are told apart: a parsed header, the end of the archive, input
 * that is too short, and corrupt input. Offsets into the captured bytes are written as plain
 * numbers, so replacing an archive means revisiting every test that patches it.
 */
#include <gtest/gtest.h>

#include <random>

#include "archiver/archiver_test_support.h"
#include "archiver/lha_fixture.h"
#include "archiver/lha_header.h"

namespace morvik::archiver {
namespace {

using testing::Bytes;
using testing::ToBytes;

// Archives written by jlha: hello4.txt at level 2 (-lh5-), empty.txt at levels 0 and 1.
const Bytes kLevel2Lh5 = {
    0x2c, 0x00, 0x2d, 0x6c, 0x68, 0x35, 0x2d, 0x1c, 0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00,
    0x26, 0x7d, 0x93, 0x65, 0x20, 0x02, 0xfc, 0xd8, 0x00, 0x05, 0x00, 0x00, 0x36, 0xdf, 0x0d,
    0x00, 0x01, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x34, 0x2e, 0x74, 0x78, 0x74, 0x00, 0x00, 0x00,
    0x0f, 0x3b, 0x6d, 0x90, 0xca, 0x2b, 0xb0, 0x04, 0xae, 0xc0, 0x76, 0x03, 0x94, 0xfa, 0x4f,
    0x91, 0x45, 0x93, 0x60, 0x4a, 0xc0, 0x52, 0xfc, 0xb4, 0xb8, 0x6f, 0xa0, 0x00};
// The first byte leaves out itself and the checksum: 0x1f is 31, so the header takes 33 bytes and
// the last of the 34 is the end marker.
const Bytes kLevel0Empty = {0x1f, 0x59, 0x2d, 0x6c, 0x68, 0x30, 0x2d, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x83, 0x18, 0x22, 0x58, 0x20, 0x00, 0x09, 0x65, 0x6d,
                            0x70, 0x74, 0x79, 0x2e, 0x74, 0x78, 0x74, 0x00, 0x00, 0x00};
// At level 1 the size at offset 7 also counts the extended headers. It is 5 here, all of it taken
// by the 5-byte CRC header, which leaves 0 packed bytes. The base header is 0x22 + 2 = 36 bytes,
// and 36 + 5 gives the 41 expected below.
const Bytes kLevel1Empty = {0x22, 0x64, 0x2d, 0x6c, 0x68, 0x30, 0x2d, 0x05, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x83, 0x18, 0x22, 0x58, 0x20, 0x01, 0x09,
                            0x65, 0x6d, 0x70, 0x74, 0x79, 0x2e, 0x74, 0x78, 0x74, 0x00, 0x00,
                            0x00, 0x05, 0x00, 0x00, 0xb1, 0x8a, 0x00, 0x00, 0x00};

// What one captured archive must parse to. header_size includes the extended headers and packed
// leaves them out, so the two add up to the whole member at each level.
struct Vector {
    const char* label;
    const Bytes* bytes;
    int level;
    const char* method;
    std::uint64_t header_size;
    std::uint64_t packed;
    std::uint64_t original;
    std::uint16_t crc;
    const char* name;
};

const Vector kVectors[] = {
    {"level 2 lh5", &kLevel2Lh5, 2, "-lh5-", 44, 28, 56, 0xD8FC, "hello4.txt"},
    {"level 0 empty", &kLevel0Empty, 0, "-lh0-", 33, 0, 0, 0, "empty.txt"},
    {"level 1 empty", &kLevel1Empty, 1, "-lh0-", 41, 0, 0, 0, "empty.txt"},
};

TEST(LhaHeaderParser, ReadsHeadersFromAnotherTool) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.label);
        const HeaderParse p = ParseMemberHeader(*v.bytes);
        ASSERT_EQ(p.status, HeaderStatus::kOk) << p.error;
        EXPECT_EQ(p.header.level, v.level);
        EXPECT_EQ(p.header.method, v.method);
        EXPECT_EQ(p.header.header_size, v.header_size);
        EXPECT_EQ(p.header.packed_size, v.packed);
        EXPECT_EQ(p.header.original_size, v.original);
        EXPECT_EQ(p.header.file_crc, v.crc);
        EXPECT_EQ(p.header.name, ToBytes(v.name));
        // Each vector is one member and the end marker.
        EXPECT_EQ(p.header.member_size() + 1, v.bytes->size());
    }
}

TEST(LhaHeaderParser, EveryShortPrefixIsTruncatedNeverMisread) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.label);
        // Starts at 1 because no bytes at all mean the end of the archive, and stops before
        // header_size because from there the header is complete even without its data.
        for (std::size_t n = 1; n < v.header_size; ++n) {
            const std::span<const std::uint8_t> prefix(v.bytes->data(), n);
            EXPECT_EQ(ParseMemberHeader(prefix).status, HeaderStatus::kTruncated) << n;
        }
    }
}

TEST(LhaHeaderParser, EndMarkerAndNothingEndTheArchive) {
    EXPECT_EQ(ParseMemberHeader({}).status, HeaderStatus::kEndOfArchive);
    const Bytes marker = {0x00, 0x12, 0x34};
    EXPECT_EQ(ParseMemberHeader(marker).status, HeaderStatus::kEndOfArchive);
}

// One damaged byte at a time, each in a field the parser must check. Unless the checksum
// itself is the target, a level-0/1 checksum is recomputed so that the field's own check
// is what rejects the header.
struct Damage {
    const char* label;
    const Bytes* bytes;
    std::size_t at;
    std::uint8_t value;
    bool keep_checksum = false;
};

// Recomputes the level-0/1 checksum: the low 8 bits of the sum of the b[0] bytes that start at
// offset 2. For kLevel0Empty the sum is 1625, and 1625 - 6 * 256 = 89 = 0x59, its second byte. The
// buffer must hold at least b[0] + 2 bytes.
void Resum(Bytes& b) {
    unsigned sum = 0;
    for (std::size_t i = 2; i < std::size_t{b[0]} + 2u; ++i) {
        sum += b[i];
    }
    b[1] = static_cast<std::uint8_t>(sum);
}

TEST(LhaHeaderParser, RejectsDamagedHeaders) {
    // Offsets follow the layouts above. For example, the level-1 size drops from 5 to 4 while the
    // extended header still needs 5, and the level-2 next size at 29 becomes 48 with only 13 bytes
    // of header left.
    const Damage cases[] = {
        {"level 2 header CRC", &kLevel2Lh5, 27, 0x37},
        {"level 2 name byte (CRC no longer matches)", &kLevel2Lh5, 33, 'X'},
        {"level 2 size below the fixed fields", &kLevel2Lh5, 0, 20},
        {"level 2 extended size of 2", &kLevel2Lh5, 24, 2},
        {"level 2 extended chain past the header", &kLevel2Lh5, 29, 0x30},
        {"level 0 checksum", &kLevel0Empty, 1, 0x5A, true},
        {"level 0 name longer than the header", &kLevel0Empty, 21, 40},
        {"level 1 checksum", &kLevel1Empty, 1, 0x65, true},
        {"level 1 extended headers larger than the member", &kLevel1Empty, 7, 4},
        {"level 1 header CRC", &kLevel1Empty, 37, 0xb2},
        {"unknown level", &kLevel2Lh5, 20, 7},
        {"no method ID", &kLevel2Lh5, 2, 'x'},
    };
    for (const Damage& d : cases) {
        Bytes b = *d.bytes;
        b[d.at] = d.value;
        // Offset 20 holds the level in every layout. From level 2 on, byte 1 is the high half of
        // the header size, so a checksum written there would change the size instead.
        if (b[20] < 2 && !d.keep_checksum && d.at >= 2) {
            Resum(b);
        }
        const HeaderParse p = ParseMemberHeader(b);
        EXPECT_EQ(p.status, HeaderStatus::kCorrupt) << d.label;
        EXPECT_FALSE(p.error.empty()) << d.label;
    }
}

TEST(LhaHeaderParser, ReadsNameDirectoryCodePageAndModeFromExtendedHeaders) {
    for (const int level : {1, 2, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        testing::FixtureMember m = testing::StoredFile("f.txt", ToBytes("abc"), level);
        m.directory = {'s', 'u', 'b', 0xFF};
        m.code_page = 932;
        // Octal 0120777 has the symbolic-link file type above the permission bits, so a parser
        // that kept only the permissions would fail here.
        m.unix_mode = 0120777;
        m.os_id = 'U';
        const Bytes b = testing::BuildMember(m);
        const HeaderParse p = ParseMemberHeader(b);
        ASSERT_EQ(p.status, HeaderStatus::kOk) << p.error;
        EXPECT_EQ(p.header.name, ToBytes("f.txt"));
        EXPECT_EQ(p.header.directory, m.directory);
        EXPECT_EQ(p.header.code_page, 932u);
        EXPECT_EQ(p.header.unix_mode, 0120777);
        EXPECT_EQ(p.header.os_id, 'U');
        EXPECT_EQ(p.header.level, level);
        EXPECT_EQ(p.header.packed_size, 3u);
        // No + 1 here, unlike the captured archives: BuildMember writes no end marker.
        EXPECT_EQ(p.header.member_size(), b.size());
    }
}

TEST(LhaHeaderParser, RejectsAbsurdSizesFromTheLargeSizeHeader) {
    // Extended header 0x42 carries 64-bit sizes; 2^60 bytes cannot be a real member.
    Bytes b = kLevel2Lh5;
    // Cuts off the packed data so that the new extended header directly follows the name header.
    b.resize(44);
    // Type byte, two little-endian 64-bit sizes and a zero next size: 1 + 8 + 8 + 2 = 19 bytes.
    // The 0x10 in the top byte of each size is 2^60.
    const Bytes ext = {0x42, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x00, 0x00};
    b[42] = static_cast<std::uint8_t>(ext.size());  // the name header's next size
    b.insert(b.end(), ext.begin(), ext.end());
    b[0] = static_cast<std::uint8_t>(b.size());
    b[27] = b[28] = 0;  // with the 0x00 CRC now wrong, drop it: only the size is under test
    b[26] = 0x3F;       // turn the CRC header into a comment
    EXPECT_EQ(ParseMemberHeader(b).status, HeaderStatus::kCorrupt);
}

// Random damage anywhere must give a clean answer, and an accepted header must lie inside
// the bytes it was parsed from. Run under the sanitizers this finds out-of-bounds reads.
TEST(LhaHeaderParser, SurvivesRandomDamage) {
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (const Vector& v : kVectors) {
        for (int round = 0; round < 3000; ++round) {
            Bytes b(v.bytes->begin(), v.bytes->begin() + static_cast<long>(v.header_size));
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < flips; ++i) {
                b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
            }
            // The new length runs from 0 to the full header, so damage and truncation also occur
            // together.
            b.resize(rng() % (b.size() + 1));
            const HeaderParse p = ParseMemberHeader(b);
            if (p.status == HeaderStatus::kOk) {
                EXPECT_LE(p.header.header_size, b.size());
                EXPECT_EQ(p.header.method.size(), 5u);
            }
        }
    }
}

}  // namespace
}  // namespace morvik::archiver
