/*
 * Checks the path from a name's stored bytes to the bare UTF-8 name used for a file.
 * BareMemberName removes comments, decodes the bytes and keeps what follows the last separator;
 * the level, OS and code page decide how it reads them. IsSafeBareName then judges the result,
 * because a bare name can still be empty or "..". MemberHasName compares a member with a name for
 * replacement. The first table fills headers by hand, while the second goes through BuildMember
 * and ParseMemberHeader.
 */
#include "archiver/member_name.h"

#include <gtest/gtest.h>

#include "archiver/archiver_test_support.h"
#include "archiver/lha_fixture.h"

namespace morvik::archiver {
namespace {

using testing::Bytes;
using testing::ToBytes;

// An unset os_id stands for level 0, whose cases carry no OS, and an unset code_page leaves the
// encoding to be found from the bytes themselves.
struct NameCase {
    const char* label;
    int level;
    std::optional<std::uint8_t> os_id;
    std::optional<std::uint32_t> code_page;
    Bytes stored;
    std::string expected;
};

// 表示 is 95 5C 8E A6 in Shift-JIS: its first trail byte is a backslash.
const Bytes kSjisName = {0x95, 0x5c, 0x8e, 0xa6, '.', 't', 'x', 't'};
// The same name as kSjisName, in UTF-8. The dot also ends the last hex escape, which would
// otherwise take in any hex digits after it.
const std::string kUtf8Name = "\xe8\xa1\xa8\xe7\xa4\xba.txt";

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes r = a;
    r.insert(r.end(), b.begin(), b.end());
    return r;
}

TEST(MemberName, TurnsStoredNamesIntoBareUtf8Names) {
    // Decoding must come before the split at separators: cutting 95 5C 8E A6 at its 5C byte would
    // lose the first character. The last rows show that "dir/" gives an empty name and that ".."
    // is returned as it is, so callers still have to test the result.
    const NameCase cases[] = {
        {"ascii", 2, 'M', {}, ToBytes("a.txt"), "a.txt"},
        {"shift-jis from windows", 2, 'M', {}, kSjisName, kUtf8Name},
        {"shift-jis at level 1", 1, 'M', {}, kSjisName, kUtf8Name},
        {"shift-jis at level 0 with a dos path",
         0,
         {},
         {},
         Concat(ToBytes("SUB\\"), kSjisName),
         kUtf8Name},
        {"code page 932", 2, 'U', 932, kSjisName, kUtf8Name},
        {"code page 65001", 2, 'M', 65001, ToBytes(kUtf8Name), kUtf8Name},
        {"utf-8 from windows without code page", 2, 'M', {}, ToBytes(kUtf8Name), kUtf8Name},
        {"shift-jis from a unix tool", 2, 'U', {}, kSjisName, kUtf8Name},
        {"shift-jis from jlha at level 1 (generic OS)", 1, 0x00, {}, kSjisName, kUtf8Name},
        {"shift-jis from jlha at level 2 (generic OS)", 2, 0x00, {}, kSjisName, kUtf8Name},
        {"shift-jis with a path after conversion",
         2,
         0x00,
         {},
         Concat(ToBytes("a\\"), kSjisName),
         kUtf8Name},
        {"neither utf-8 nor shift-jis kept as its bytes", 2, 'U', {}, {'a', 0x81}, "a\x81"},
        {"unix backslash kept", 2, 'U', {}, ToBytes("a\\b"), "a\\b"},
        {"unix path", 2, 'U', {}, ToBytes("../../etc/passwd"), "passwd"},
        {"dos path", 0, {}, {}, ToBytes("..\\..\\x.bat"), "x.bat"},
        {"dot dot", 2, 'M', {}, ToBytes(".."), ".."},
        {"trailing separator", 2, 'M', {}, ToBytes("dir/"), ""},
        {"empty", 2, 'M', {}, {}, ""},
    };
    for (const NameCase& c : cases) {
        MemberHeader h;
        h.level = c.level;
        h.os_id = c.os_id;
        h.code_page = c.code_page;
        h.name = c.stored;
        EXPECT_EQ(BareMemberName(h), c.expected) << c.label;
    }
}

// One name as it lies in the archive and the bare name it must give. os_id has no effect in the
// level-0 rows.
struct StoredCase {
    const char* label;
    int level;
    std::uint8_t os_id;  // levels 1 to 3
    Bytes stored;
    std::string expected;
};

// Names as other tools write them, read back through the header parser.
TEST(MemberName, ReadsOtherToolsNamesAsLhasaDoes) {
    // A backslash separates directories at levels 0 and 1 whatever the OS, but is an ordinary
    // character in the level-2 and level-3 rows here. The explicit length 18 keeps the zero byte
    // and the comment after it: 8 + 1 + 9; without it the string would end at "note.txt".
    const StoredCase cases[] = {
        {"ms-dos path at level 0", 0, 0, ToBytes("subdir\\subdir2\\hello.txt"), "hello.txt"},
        {"atari path at level 1", 1, 'a', ToBytes("subdir\\subdir2\\hello.txt"), "hello.txt"},
        {"ms-dos path at level 1", 1, 'M', ToBytes("sub\\hello.txt"), "hello.txt"},
        {"level-1 name field of a unix tool", 1, 'U', ToBytes("sub\\hello.txt"), "hello.txt"},
        {"atari backslash at level 2 is a character", 2, 'a', ToBytes("a\\b"), "a\\b"},
        {"unix backslash at level 3 is a character", 3, 'U', ToBytes("a\\b"), "a\\b"},
        {"amiga comment at level 0", 0, 0, ToBytes(std::string("note.txt\0a comment", 18)),
         "note.txt"},
        {"amiga comment at level 1", 1, 'A', ToBytes(std::string("note.txt\0a comment", 18)),
         "note.txt"},
        {"morphos comment at level 2", 2, 'A', ToBytes(std::string("note.txt\0a comment", 18)),
         "note.txt"},
        // The comment is cut off before the name is decoded: it cannot make a UTF-8 name look
        // like Shift-JIS.
        {"comment that is not utf-8", 2, 'A', Concat(ToBytes(kUtf8Name), {0, 'x', 0x81}),
         kUtf8Name},
        {"shift-jis name with a comment", 1, 'A', Concat(kSjisName, {0, 0xFF}), kUtf8Name},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.label);
        testing::FixtureMember m = testing::StoredFile("", ToBytes("data"), c.level);
        // Set directly as bytes, since these names may hold zero bytes or be in Shift-JIS.
        m.name = c.stored;
        m.os_id = c.os_id;
        const HeaderParse p = ParseMemberHeader(testing::BuildMember(m));
        ASSERT_EQ(p.status, HeaderStatus::kOk) << p.error;
        EXPECT_EQ(BareMemberName(p.header), c.expected);
        // None of the stored names contains a '?', so one in the displayed name can only stand for
        // a byte that should have been cut off with the comment.
        EXPECT_EQ(StoredMemberName(p.header).find('?'), std::string::npos)
            << "the comment is shown as part of the name";
    }
}

TEST(MemberName, AcceptsOnlyNamesThatStayInsideTheDirectory) {
    EXPECT_TRUE(IsSafeBareName("a.txt"));
    // Three dots are an ordinary file name; only "." and ".." refer to directories.
    EXPECT_TRUE(IsSafeBareName("..."));
    EXPECT_TRUE(IsSafeBareName(kUtf8Name));
    EXPECT_FALSE(IsSafeBareName(""));
    EXPECT_FALSE(IsSafeBareName("."));
    EXPECT_FALSE(IsSafeBareName(".."));
    EXPECT_FALSE(IsSafeBareName("a/b"));
    // The length 3 is needed to get the zero byte into the string. System calls would stop at it
    // and use the name "a".
    EXPECT_FALSE(IsSafeBareName(std::string("a\0b", 3)));
}

TEST(MemberName, MatchesOnlyTheSameBareNameForReplacement) {
    MemberHeader h;
    h.name = ToBytes("a.txt");
    EXPECT_TRUE(MemberHasName(h, ToBytes("a.txt")));
    EXPECT_FALSE(MemberHasName(h, ToBytes("A.TXT")));
    EXPECT_FALSE(MemberHasName(h, ToBytes("a.txt2")));
    // The same file name inside a directory is a different member, so adding a.txt must not
    // replace s/a.txt.
    h.directory = {'s', 0xFF};
    EXPECT_FALSE(MemberHasName(h, ToBytes("a.txt")));
}

}  // namespace
}  // namespace morvik::archiver
