#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archiver/archiver_test_support.h"
#include "archiver/lha_archiver.h"
#include "archiver/lha_fixture.h"

namespace morvik::archiver {
namespace {

using testing::Bytes;
using testing::FileExists;
using testing::ListDir;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::ToBytes;
using testing::WriteFileBytes;

struct RoundTrip {
    const char* name;
    Bytes data;
};

// Sizes and kinds that exercise the stored fallback, block boundaries of the compressor
// (65535 symbols per block at most) and the 1 MiB read and write chunks.
std::vector<RoundTrip> RoundTripCases() {
    return {
        {"empty", {}},
        {"one-byte", ToBytes("x")},
        {"tiny.txt", ToBytes("Hello, world!\n")},
        {"incompressible.bin", testing::RandomBytes(200000, 11)},
        {"repetitive.txt", testing::RepeatedBytes(1500000, "abcabcabd")},
        {"multi-block.txt", testing::TextBytes(700000, 5)},
        {"chunk-edge.bin", testing::RandomBytes((1u << 20) + 1, 12)},
        {"multi-megabyte.txt", testing::TextBytes(3u << 20, 6)},
    };
}

TEST(LhaRoundTrip, EveryFileComesBackByteForByte) {
    TempDir work;
    const auto cases = RoundTripCases();
    ASSERT_EQ(::mkdir((work / "in").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
    std::vector<std::string> names;
    for (const RoundTrip& c : cases) {
        WriteFileBytes(work / ("in/" + std::string(c.name)), c.data);
        const ArchiveResult r = AddFile(work / "a.lzh", work / ("in/" + std::string(c.name)));
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.reason;
        names.push_back(c.name);
    }
    const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
    ASSERT_TRUE(r.ok()) << r.reason;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(ListDir(work / "out"), names);
    for (const RoundTrip& c : cases) {
        EXPECT_TRUE(ReadFileBytes(work / ("out/" + std::string(c.name))) == c.data) << c.name;
    }
    struct stat in {
    }, out{};
    ASSERT_EQ(::stat((work / "in/tiny.txt").c_str(), &in), 0);
    ASSERT_EQ(::stat((work / "out/tiny.txt").c_str(), &out), 0);
    EXPECT_EQ(in.st_mtim.tv_sec, out.st_mtim.tv_sec);
}

TEST(LhaExtract, ExtractsNamesFromJapaneseWindowsTools) {
    TempDir dir;
    const Bytes sjis = {0x95, 0x5c, 0x8e, 0xa6, '.', 't', 'x', 't'};  // 表示.txt
    testing::FixtureMember level2 = testing::StoredFile("", ToBytes("two"), 2);
    level2.name = sjis;
    testing::FixtureMember level0 = testing::StoredFile("", ToBytes("zero"), 0);
    level0.name = {'S', 'U', 'B', '\\', 0x95, 0x5c, '.', 't', 'x', 't'};  // SUB\表.txt
    testing::FixtureMember with_cp = testing::StoredFile("", ToBytes("cp"), 2);
    with_cp.name = {0x83, 0x65, 0x83, 0x58, 0x83, 0x67};  // テスト
    with_cp.os_id = 'U';
    with_cp.code_page = 932;
    testing::FixtureMember utf8 = testing::StoredFile("\xc3\xa9t\xc3\xa9", ToBytes("u"), 2);
    utf8.os_id = 'U';
    WriteFileBytes(dir / "a.lzh", testing::BuildArchive({level2, level0, with_cp, utf8}));
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);

    const ArchiveResult r = ExtractAll(dir / "a.lzh", dir / "out");
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(ReadFileBytes(dir / "out/\xe8\xa1\xa8\xe7\xa4\xba.txt"), ToBytes("two"));
    EXPECT_EQ(ReadFileBytes(dir / "out/\xe8\xa1\xa8.txt"), ToBytes("zero"));
    EXPECT_EQ(ReadFileBytes(dir / "out/\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88"), ToBytes("cp"));
    EXPECT_EQ(ReadFileBytes(dir / "out/\xc3\xa9t\xc3\xa9"), ToBytes("u"));
}

struct Refused {
    const char* label;
    testing::FixtureMember member;
    std::string must_not_exist;  // relative to the work directory
    // libarchive treats a member without a name as a broken header and reads no further.
    bool reader_stops = false;
};

testing::FixtureMember Named(const std::string& name, int level = 2) {
    return testing::StoredFile(name, ToBytes("payload"), level);
}

testing::FixtureMember WithMode(testing::FixtureMember m, std::uint16_t mode) {
    m.unix_mode = mode;
    m.os_id = 'U';
    return m;
}

testing::FixtureMember Directory(const std::string& name) {
    testing::FixtureMember m = testing::StoredFile("", {}, 2);
    m.method = "-lhd-";
    m.directory = ToBytes(name);
    m.directory.push_back(0xFF);
    return m;
}

// Each archive holds one dangerous member between two good ones: the good ones are written,
// the bad one is not, nothing appears outside the directory, and the call fails.
TEST(LhaExtract, RefusesMembersThatCannotBeWrittenSafely) {
    const Refused cases[] = {
        {"empty name", Named("", 1), "", true},
        {"empty name at level 0", Named("", 0), "", true},
        {"dot", Named("."), ""},
        {"dot dot", Named(".."), ""},
        {"dot dot at level 0", Named("..", 0), ""},
        {"path ending in a separator", Named("sub/"), ""},
        {"symbolic link", WithMode(Named("link|/etc/passwd"), 0120777), "out/link"},
        {"device", WithMode(Named("dev"), 0020644), "out/dev"},
        {"fifo at level 0", WithMode(Named("fifo", 0), 0010644), "out/fifo"},
        {"directory entry", Directory("sub"), "out/sub"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir work;
        ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
        WriteFileBytes(work / "a.lzh",
                       testing::BuildArchive({Named("first.txt"), c.member, Named("last.txt")}));
        const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
        EXPECT_EQ(r.status, static_cast<int>(c.reader_stops ? ArchiveStatus::kBadArchive
                                                            : ArchiveStatus::kNotAllWritten))
            << r.reason;
        EXPECT_FALSE(r.reason.empty());
        const std::vector<std::string> written =
            c.reader_stops ? std::vector<std::string>{"first.txt"}
                           : std::vector<std::string>{"first.txt", "last.txt"};
        EXPECT_EQ(ListDir(work / "out"), written);
        EXPECT_EQ(ListDir(work.path()), (std::vector<std::string>{"a.lzh", "out"}));
        if (!c.must_not_exist.empty()) {
            EXPECT_FALSE(FileExists(work / c.must_not_exist));
        }
    }
}

TEST(LhaExtract, StripsDirectoriesFromTraversingNames) {
    TempDir work;
    ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
    testing::FixtureMember with_dir = Named("b.txt");
    with_dir.directory = {'.', '.', 0xFF, '.', '.', 0xFF};
    WriteFileBytes(work / "a.lzh",
                   testing::BuildArchive({Named("../../a.txt"), with_dir, Named("..\\c.txt", 0)}));
    const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(ListDir(work / "out"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(ListDir(work.path()), (std::vector<std::string>{"a.lzh", "out"}));
}

TEST(LhaExtract, NeverOverwritesAnExistingFile) {
    TempDir work;
    ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
    WriteFileBytes(work / "out/taken.txt", ToBytes("mine"));
    ASSERT_EQ(::symlink("../elsewhere", (work / "out/link.txt").c_str()), 0);
    WriteFileBytes(work / "a.lzh", testing::BuildArchive({Named("taken.txt"), Named("link.txt"),
                                                          Named("new.txt"), Named("new.txt")}));
    const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
    EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kNotAllWritten));
    EXPECT_NE(r.reason.find("taken.txt"), std::string::npos) << r.reason;
    EXPECT_NE(r.reason.find("2 more"), std::string::npos) << r.reason;
    EXPECT_EQ(ReadFileBytes(work / "out/taken.txt"), ToBytes("mine"));
    EXPECT_FALSE(FileExists(work / "elsewhere"));
    EXPECT_EQ(ReadFileBytes(work / "out/new.txt"), ToBytes("payload"));
}

TEST(LhaExtract, FailsForAMissingArchiveOrFolder) {
    TempDir work;
    WriteFileBytes(work / "a.lzh", testing::BuildArchive({Named("x.txt")}));
    EXPECT_EQ(ExtractAll(work / "missing.lzh", work.path()).status,
              static_cast<int>(ArchiveStatus::kBadArchive));
    const ArchiveResult r = ExtractAll(work / "a.lzh", work / "no-such-dir");
    EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kBadInput));
    EXPECT_NE(r.reason.find("no-such-dir"), std::string::npos) << r.reason;
}

TEST(LhaExtract, ReportsProgressNowAndThen) {
    TempDir work;
    WriteFileBytes(work / "big.bin", testing::RandomBytes(10u << 20, 9));
    ASSERT_TRUE(AddFile(work / "a.lzh", work / "big.bin").ok());
    ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
    std::vector<std::uint64_t> done;
    std::uint64_t total = 0;
    const ArchiveResult r =
        ExtractAll(work / "a.lzh", work / "out", [&](std::uint64_t d, std::uint64_t t) {
            done.push_back(d);
            total = t;
        });
    ASSERT_TRUE(r.ok()) << r.reason;
    ASSERT_GE(done.size(), 2u);
    ASSERT_LE(done.size(), 10u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), total);
}

}  // namespace
}  // namespace morvik::archiver
