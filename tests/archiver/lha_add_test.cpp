#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archiver/archive_scanner.h"
#include "archiver/archiver_test_support.h"
#include "archiver/lha_archiver.h"
#include "archiver/lha_fixture.h"
#include "base/posix_io.h"

namespace morvik::archiver {
namespace {

using testing::Bytes;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::ToBytes;
using testing::WriteFileBytes;

struct Listed {
    std::vector<std::string> names;
    std::vector<MemberHeader> headers;
    std::vector<Bytes> raw;  // each member's bytes, header and data
    bool ends_with_marker = false;
};

// Our own view of an archive file, member by member.
Listed List(const std::string& path) {
    const Bytes all = ReadFileBytes(path);
    base::UniqueFd fd(::open(path.c_str(), O_RDONLY));
    ArchiveScanner scanner(fd.get(), all.size());
    Listed l;
    ScannedMember m;
    ScanStatus s;
    std::uint64_t end = 0;
    while ((s = scanner.Next(m)) == ScanStatus::kMember) {
        l.names.emplace_back(m.header.name.begin(), m.header.name.end());
        const auto from = all.begin() + static_cast<long>(m.offset);
        l.raw.emplace_back(from, from + static_cast<long>(m.header.member_size()));
        l.headers.push_back(m.header);
        end = m.offset + m.header.member_size();
    }
    EXPECT_EQ(s, ScanStatus::kEnd) << scanner.error();
    l.ends_with_marker = all.size() == end + 1 && all.back() == 0x00;
    return l;
}

TEST(LhaAdd, CreatesAnArchiveInTheWriterProfile) {
    TempDir dir;
    const Bytes data = ToBytes("Hello, world!\n");
    WriteFileBytes(dir / "hello.txt", data);
    const ArchiveResult r = AddFile(dir / "a.lzh", dir / "hello.txt");
    ASSERT_TRUE(r.ok()) << r.reason;

    const Listed l = List(dir / "a.lzh");
    ASSERT_EQ(l.names, std::vector<std::string>{"hello.txt"});
    const MemberHeader& h = l.headers[0];
    EXPECT_EQ(h.level, 2);
    EXPECT_EQ(h.os_id, 'M');
    EXPECT_EQ(h.file_crc, 0xF09B);
    EXPECT_EQ(h.original_size, data.size());
    EXPECT_TRUE(h.method == "-lh0-" || h.method == "-lh5-");
    EXPECT_TRUE(l.ends_with_marker);
    EXPECT_FALSE(h.code_page.has_value());
    // The rename leaves no temporary behind.
    EXPECT_EQ(testing::ListDir(dir.path()), (std::vector<std::string>{"a.lzh", "hello.txt"}));
}

struct MethodCase {
    const char* name;
    Bytes data;
    const char* method;
};

// -lh5- wherever it makes the member smaller, -lh0- otherwise, and the data size recorded.
TEST(LhaAdd, CompressesOnlyWhereThatMakesTheMemberSmaller) {
    const MethodCase cases[] = {
        {"empty", {}, "-lh0-"},
        {"tiny.txt", ToBytes("Hello, world!\n"), "-lh0-"},
        {"random.bin", testing::RandomBytes(300000, 4), "-lh0-"},
        {"text.txt", testing::TextBytes(300000, 4), "-lh5-"},
        {"repetitive.txt", testing::RepeatedBytes(2000000, "xyz"), "-lh5-"},
    };
    TempDir dir;
    for (const MethodCase& c : cases) {
        WriteFileBytes(dir / c.name, c.data);
        ASSERT_TRUE(AddFile(dir / "a.lzh", dir / c.name).ok());
    }
    const Listed l = List(dir / "a.lzh");
    ASSERT_EQ(l.headers.size(), std::size(cases));
    for (std::size_t i = 0; i < l.headers.size(); ++i) {
        const MemberHeader& h = l.headers[i];
        EXPECT_EQ(h.method, cases[i].method) << cases[i].name;
        EXPECT_EQ(h.original_size, cases[i].data.size()) << cases[i].name;
        if (h.method == "-lh5-") {
            EXPECT_LT(h.packed_size, h.original_size) << cases[i].name;
        } else {
            EXPECT_EQ(h.packed_size, h.original_size) << cases[i].name;
        }
    }
    EXPECT_TRUE(l.ends_with_marker);
}

TEST(LhaAdd, StoresEmptyFilesAndNonAsciiNames) {
    TempDir dir;
    const std::string name = "\xe8\xa1\xa8\xe7\xa4\xba.txt";
    WriteFileBytes(dir / name, {});
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / name).ok());
    const Listed l = List(dir / "a.lzh");
    ASSERT_EQ(l.names, std::vector<std::string>{name});
    EXPECT_EQ(l.headers[0].method, "-lh0-");
    EXPECT_EQ(l.headers[0].packed_size, 0u);
    EXPECT_EQ(l.headers[0].code_page, 65001u);
}

TEST(LhaAdd, ExtendsAndReplacesKeepingOtherMembersByteForByte) {
    TempDir dir;
    WriteFileBytes(dir / "one.txt", ToBytes("first version"));
    WriteFileBytes(dir / "two.txt", testing::TextBytes(5000, 1));
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "one.txt").ok());
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "two.txt").ok());
    const Listed before = List(dir / "a.lzh");
    ASSERT_EQ(before.names, (std::vector<std::string>{"one.txt", "two.txt"}));

    WriteFileBytes(dir / "one.txt", ToBytes("second, longer version"));
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "one.txt").ok());
    const Listed after = List(dir / "a.lzh");
    ASSERT_EQ(after.names, (std::vector<std::string>{"two.txt", "one.txt"}));
    EXPECT_EQ(after.raw[0], before.raw[1]);
    EXPECT_EQ(after.headers[1].original_size, 22u);
    EXPECT_TRUE(after.ends_with_marker);
}

// Archives from other tools: levels 0, 1 and 2, a member in a subdirectory with the same
// bare name (not the same member), and a member whose only difference is case.
TEST(LhaAdd, ExtendsArchivesOfEveryLevelVerbatim) {
    TempDir dir;
    testing::FixtureMember in_sub = testing::StoredFile("new.txt", ToBytes("sub"), 2);
    in_sub.directory = {'s', 'u', 'b', 0xFF};
    in_sub.os_id = 'U';
    const testing::FixtureMember members[] = {
        testing::StoredFile("zero.txt", ToBytes("level zero"), 0),
        testing::StoredFile("one.txt", ToBytes("level one"), 1),
        testing::StoredFile("new.txt", ToBytes("old content, to be replaced"), 2),
        in_sub,
        testing::StoredFile("NEW.TXT", ToBytes("other case"), 1),
    };
    Bytes archive;
    for (const auto& m : members) {
        const Bytes b = testing::BuildMember(m);
        archive.insert(archive.end(), b.begin(), b.end());
    }
    archive.push_back(0x00);
    archive.insert(archive.end(), {'j', 'u', 'n', 'k'});  // after the end marker: dropped
    WriteFileBytes(dir / "old.lzh", archive);
    ::chmod((dir / "old.lzh").c_str(), 0640);
    WriteFileBytes(dir / "new.txt", ToBytes("new content"));

    const ArchiveResult r = AddFile(dir / "old.lzh", dir / "new.txt");
    ASSERT_TRUE(r.ok()) << r.reason;
    const Listed l = List(dir / "old.lzh");
    ASSERT_EQ(l.names,
              (std::vector<std::string>{"zero.txt", "one.txt", "new.txt", "NEW.TXT", "new.txt"}));
    EXPECT_EQ(l.raw[0], testing::BuildMember(members[0]));
    EXPECT_EQ(l.raw[1], testing::BuildMember(members[1]));
    EXPECT_EQ(l.raw[2], testing::BuildMember(members[3]));
    EXPECT_EQ(l.raw[3], testing::BuildMember(members[4]));
    EXPECT_EQ(l.headers[4].original_size, 11u);
    EXPECT_TRUE(l.ends_with_marker);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "old.lzh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

struct BadAdd {
    const char* label;
    Bytes archive;       // existing archive content; empty means none
    std::string source;  // relative to the directory
    ArchiveStatus status;
};

// Nothing that fails may change the existing archive or leave a temporary file behind.
TEST(LhaAdd, FailuresLeaveTheArchiveAsItWas) {
    const Bytes good = testing::BuildArchive({testing::StoredFile("keep.txt", ToBytes("keep"))});
    Bytes truncated = good;
    truncated.resize(good.size() - 3);
    Bytes bad_crc = good;
    bad_crc[27] ^= 0xFF;
    const BadAdd cases[] = {
        {"missing source", good, "missing.txt", ArchiveStatus::kBadInput},
        {"source is a directory", good, "subdir", ArchiveStatus::kBadInput},
        {"archive added to itself", good, "a.lzh", ArchiveStatus::kBadInput},
        {"truncated archive", truncated, "file.txt", ArchiveStatus::kBadArchive},
        {"header CRC damaged", bad_crc, "file.txt", ArchiveStatus::kBadArchive},
        {"not an archive", ToBytes("just some text, not LHA"), "file.txt",
         ArchiveStatus::kBadArchive},
        {"zeros", Bytes(100, 0), "file.txt", ArchiveStatus::kBadArchive},
    };
    for (const BadAdd& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteFileBytes(dir / "a.lzh", c.archive);
        WriteFileBytes(dir / "file.txt", ToBytes("data"));
        ASSERT_EQ(::mkdir((dir / "subdir").c_str(), 0755), 0);
        const auto entries = testing::ListDir(dir.path());

        const ArchiveResult r = AddFile(dir / "a.lzh", dir / c.source);
        EXPECT_EQ(r.status, static_cast<int>(c.status)) << r.reason;
        EXPECT_FALSE(r.reason.empty());
        EXPECT_EQ(ReadFileBytes(dir / "a.lzh"), c.archive);
        EXPECT_EQ(testing::ListDir(dir.path()), entries);
    }
}

TEST(LhaAdd, HandlesNamesAtTheFileSystemLimit) {
    TempDir dir;
    const std::string long_name = std::string(251, 'n') + ".txt";  // 255 bytes, NAME_MAX
    WriteFileBytes(dir / long_name, ToBytes("long"));
    const std::string archive = dir / (std::string(251, 'a') + ".lzh");
    const ArchiveResult r = AddFile(archive, dir / long_name);
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(List(archive).names, std::vector<std::string>{long_name});
}

TEST(LhaAdd, FailsClearlyWhenTheArchiveFolderIsMissing) {
    TempDir dir;
    WriteFileBytes(dir / "file.txt", ToBytes("data"));
    const ArchiveResult r = AddFile(dir / "no-such-dir/a.lzh", dir / "file.txt");
    EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kWriteFailed));
    EXPECT_NE(r.reason.find("a.lzh"), std::string::npos) << r.reason;
}

TEST(LhaAdd, ReportsProgressUpToTheFileSize) {
    TempDir dir;
    const Bytes data = testing::RandomBytes(9u << 20, 3);
    WriteFileBytes(dir / "big.bin", data);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    const ArchiveResult r =
        AddFile(dir / "a.lzh", dir / "big.bin",
                [&](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); });
    ASSERT_TRUE(r.ok()) << r.reason;
    ASSERT_GE(calls.size(), 2u);
    ASSERT_LE(calls.size(), 10u);  // now and then, not per block
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, data.size());
        EXPECT_LE(calls[i].first, data.size());
        if (i > 0) {
            EXPECT_GE(calls[i].first, calls[i - 1].first);
        }
    }
    EXPECT_EQ(calls.back().first, data.size());
}

}  // namespace
}  // namespace morvik::archiver
