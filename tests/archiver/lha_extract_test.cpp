#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "archiver/archiver_test_support.h"
#include "archiver/crc16.h"
#include "archiver/extracted_file.h"
#include "archiver/lha_archiver.h"
#include "archiver/lha_fixture.h"
#include "base/temp_owner.h"
#include "support/gone_process.h"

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
    // liblhasa takes a file member without a name for a broken header and reads no further.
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

// LHa for Unix stores a link as a folder-like entry whose name holds "link|target".
testing::FixtureMember UnixLink(const std::string& name) {
    testing::FixtureMember m = WithMode(testing::StoredFile(name, {}, 2), 0120777);
    m.method = "-lhd-";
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
        {"symbolic link as LHa for Unix stores it", UnixLink("ln|/etc/passwd"), "out/ln"},
        {"name of a temporary, removed by a later run", Named(".morvik-99999-1"),
         "out/.morvik-99999-1"},
        {"device", WithMode(Named("dev"), 0020644), "out/dev"},
        {"fifo at level 0", WithMode(Named("fifo", 0), 0010644), "out/fifo"},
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

// Sets the process's file-creation mask for one scope.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t old_;
};

// Members get their stored Unix permissions narrowed by the umask, never a set-ID or sticky
// bit; a member stored without them gets the archive file's own, so that what only the
// archive's owner could read stays so. Also without unnamed files.
TEST(LhaExtract, MembersGetTheirStoredPermissionsNarrowedByTheUmask) {
    struct ModeCase {
        const char* name;
        std::optional<std::uint16_t> stored;
        mode_t under_022;
        mode_t under_077;
    };
    const ModeCase cases[] = {
        {"program", 0100755, 0755, 0700},   {"private", 0100600, 0600, 0600},
        {"setuid", 0104755, 0755, 0700},    {"setgid", 0102775, 0755, 0700},
        {"sticky", 0101777, 0755, 0700},    {"read-only", 0100444, 0444, 0400},
        {"no type bits", 0640, 0640, 0600}, {"not stored", std::nullopt, 0640, 0600},
    };
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        const ScopedUmask umask(mask);
        TempDir work;
        ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
        std::vector<testing::FixtureMember> members;
        for (const ModeCase& c : cases) {
            testing::FixtureMember m = Named(c.name);
            if (c.stored) {
                m = WithMode(m, *c.stored);
            }
            members.push_back(m);
        }
        Bytes archive;
        for (const testing::FixtureMember& m : members) {
            const Bytes one = testing::BuildMember(m);
            archive.insert(archive.end(), one.begin(), one.end());
        }
        archive.push_back(0x00);
        WriteFileBytes(work / "a.lzh", archive);
        ASSERT_EQ(::chmod((work / "a.lzh").c_str(), 0640), 0);
        const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
        ASSERT_TRUE(r.ok()) << r.reason;
        for (const ModeCase& c : cases) {
            struct stat st {};
            ASSERT_EQ(::stat((work / ("out/" + std::string(c.name))).c_str(), &st), 0) << c.name;
            EXPECT_EQ(st.st_mode & 07777, mask == 022 ? c.under_022 : c.under_077) << c.name;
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
    // It moves while the one member is decoded, not only from member to member.
    ASSERT_GE(done.size(), 3u);
    EXPECT_GT(done[0], std::uint64_t{1} << 20);
    EXPECT_LT(done[0], done[1]);
    EXPECT_LT(done[1], total);
    EXPECT_EQ(done.back(), total);
}

testing::FixtureMember AtLevel(testing::FixtureMember m, int level, std::uint8_t os_id) {
    m.level = level;
    m.os_id = os_id;
    return m;
}

// Folder entries carry nothing to write in a flat extraction; they are no failure.
TEST(LhaExtract, SkipsFolderEntriesSilently) {
    testing::FixtureMember level0 = testing::StoredFile("sub\\", {}, 0);
    level0.method = "-lhd-";
    testing::FixtureMember level1 = Directory("deep");
    level1.level = 1;
    TempDir work;
    ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
    WriteFileBytes(work / "a.lzh", testing::BuildArchive({Directory("t"), Named("first.txt"),
                                                          level0, level1, Named("last.txt")}));
    const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(ListDir(work / "out"), (std::vector<std::string>{"first.txt", "last.txt"}));
}

// Amiga LhA writes some folder entries as -lh0- members with a path and no name. Reading goes
// on behind them, at levels 1 and 2, however many there are; a member that really is damaged
// after them still fails the archive.
TEST(LhaExtract, ReadsOnBehindAmigaFolderEntriesWithoutAName) {
    auto folder = [](int level) {
        testing::FixtureMember m = testing::StoredFile("", {}, level);
        m.os_id = 'A';
        m.with_name = false;
        m.directory = {'d', 'i', 'r', 0xFF};
        return m;
    };
    auto amiga = [](testing::FixtureMember m) {
        m.os_id = 'A';
        return m;
    };
    TempDir work;
    WriteFileBytes(work / "a.lzh",
                   testing::BuildArchive({folder(1), amiga(Named("first.txt", 1)), folder(2),
                                          folder(1), amiga(Named("second.txt", 2))}));
    ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
    const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(ListDir(work / "out"), (std::vector<std::string>{"first.txt", "second.txt"}));

    testing::FixtureMember damaged = amiga(Named("damaged.txt", 1));
    damaged.break_header_check = true;
    WriteFileBytes(work / "b.lzh", testing::BuildArchive({amiga(Named("third.txt", 1)), folder(1),
                                                          damaged, amiga(Named("fourth.txt", 1))}));
    ASSERT_EQ(::mkdir((work / "out2").c_str(), 0755), 0);
    const ArchiveResult bad = ExtractAll(work / "b.lzh", work / "out2");
    EXPECT_EQ(bad.status, static_cast<int>(ArchiveStatus::kBadArchive)) << bad.reason;
    EXPECT_NE(bad.reason.find("checksum"), std::string::npos) << bad.reason;
}

// MacLHA's MacBinary wrapper comes off whichever decoder reads the member (liblhasa's for
// -lh0-, ours for -lh5-); a wrapper that does not fit the member, or one around a member of
// another system, stays.
TEST(LhaExtract, StripsTheMacBinaryWrapperOfMacLhaMembers) {
    const Bytes text = testing::TextBytes(3000, 71);
    const Bytes resource = testing::RandomBytes(400, 72);
    auto mac = [](testing::FixtureMember m) {
        m.os_id = 'm';
        return m;
    };
    const Bytes other = testing::MacBinaryWrapped("other", text, {});
    const Bytes from_dos = testing::MacBinaryWrapped("dos.txt", text, {});
    TempDir work;
    WriteFileBytes(
        work / "a.lzh",
        testing::BuildArchive({
            mac(testing::StoredFile("stored.txt",
                                    testing::MacBinaryWrapped("stored.txt", text, resource), 1)),
            mac(testing::CompressedFile("packed.txt",
                                        testing::MacBinaryWrapped("packed.txt", text, {}))),
            mac(testing::StoredFile("icon", testing::MacBinaryWrapped("icon", {}, resource))),
            mac(testing::StoredFile("other.bin", other)),
            testing::StoredFile("dos.txt", from_dos),
        }));
    ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
    const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(ReadFileBytes(work / "out/stored.txt"), text);
    EXPECT_EQ(ReadFileBytes(work / "out/packed.txt"), text);
    EXPECT_EQ(ReadFileBytes(work / "out/icon"), resource);
    EXPECT_EQ(ReadFileBytes(work / "out/other.bin"), other);
    EXPECT_EQ(ReadFileBytes(work / "out/dos.txt"), from_dos);

    // The member is still checked as stored: a wrong CRC fails it, stripped or not.
    testing::FixtureMember broken =
        mac(testing::StoredFile("broken.txt", testing::MacBinaryWrapped("broken.txt", text, {})));
    broken.break_file_crc = true;
    WriteFileBytes(work / "b.lzh", testing::BuildArchive({broken}));
    const ArchiveResult bad = ExtractAll(work / "b.lzh", work / "out");
    EXPECT_EQ(bad.status, static_cast<int>(ArchiveStatus::kBadArchive)) << bad.reason;
    EXPECT_FALSE(FileExists(work / "out/broken.txt"));
}

TEST(LhaExtract, ReadsLevelTwoHeadersWithoutAHeaderCrc) {
    testing::FixtureMember m = Named("plain.txt");
    m.with_header_crc = false;
    TempDir work;
    WriteFileBytes(work / "a.lzh", testing::BuildArchive({m}));
    ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
    const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(ReadFileBytes(work / "out/plain.txt"), ToBytes("payload"));
}

struct ShiftJisCase {
    int level;
    std::uint8_t os_id;  // ignored at level 0, which has none
};

// jlha writes OS ID 0 and no code page; MS-DOS and Windows tools 'M'; Unix tools 'U'. A name
// that is not UTF-8 but is Shift-JIS comes out in UTF-8 whichever wrote it.
TEST(LhaExtract, ConvertsShiftJisNamesAtEveryLevelAndOsId) {
    const Bytes sjis = {0x95, 0x5c, 0x8e, 0xa6, '.', 't', 'x', 't'};  // 表示.txt
    const ShiftJisCase cases[] = {{0, 0},    {1, 0x00}, {1, 'M'}, {1, 'U'},
                                  {2, 0x00}, {2, 'M'},  {2, 'U'}};
    for (const ShiftJisCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", OS " + std::to_string(c.os_id));
        testing::FixtureMember m =
            AtLevel(testing::StoredFile("", ToBytes("sjis"), 2), c.level, c.os_id);
        m.name = sjis;
        TempDir work;
        WriteFileBytes(work / "a.lzh", testing::BuildArchive({m}));
        ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
        const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
        ASSERT_TRUE(r.ok()) << r.reason;
        EXPECT_EQ(ListDir(work / "out"),
                  (std::vector<std::string>{"\xe8\xa1\xa8\xe7\xa4\xba.txt"}));
    }
}

// A reason names each member as the archive stores it, and counts the members that did not
// come out, not the failures.
TEST(LhaExtract, ReasonsNameMembersAsStoredAndCountThem) {
    TempDir work;
    ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
    WriteFileBytes(work / "out/taken.txt", ToBytes("mine"));
    Bytes archive =
        testing::BuildArchive({WithMode(Named("link|/etc/passwd"), 0120777), Directory("folder"),
                               Named("taken.txt"), Named("fine.txt")});
    archive.pop_back();  // the end marker, replaced by a damaged header
    const Bytes damaged = ToBytes("\x22\x00-lh0-garbage that is no header at all");
    archive.insert(archive.end(), damaged.begin(), damaged.end());
    WriteFileBytes(work / "a.lzh", archive);
    const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.reason.rfind("link|/etc/passwd: is a link", 0), 0u) << r.reason;
    EXPECT_NE(r.reason.find("(and 1 more member not extracted)"), std::string::npos) << r.reason;
    EXPECT_NE(r.reason.find("damaged"), std::string::npos) << r.reason;
    EXPECT_EQ(r.reason.find("no name"), std::string::npos) << r.reason;
    EXPECT_EQ(ReadFileBytes(work / "out/fine.txt"), ToBytes("payload"));
    EXPECT_EQ(ReadFileBytes(work / "out/taken.txt"), ToBytes("mine"));
}

// What the command layer asks for after a restore: the archive goes, but only once every
// member came out and is on disk.
TEST(LhaExtract, RemovesTheArchiveOnlyAfterFullSuccess) {
    const ExtractOptions remove{.remove_archive = true};
    {
        TempDir work;
        WriteFileBytes(work / "a.lzh", testing::BuildArchive({Named("one.txt"), Named("two.txt")}));
        const ArchiveResult r = ExtractAll(work / "a.lzh", work.path(), {}, remove);
        ASSERT_TRUE(r.ok()) << r.reason;
        EXPECT_EQ(ListDir(work.path()), (std::vector<std::string>{"one.txt", "two.txt"}));
    }
    {
        TempDir work;
        testing::FixtureMember bad = Named("two.txt");
        bad.break_file_crc = true;
        const Bytes archive = testing::BuildArchive({Named("one.txt"), bad});
        WriteFileBytes(work / "a.lzh", archive);
        const ArchiveResult r = ExtractAll(work / "a.lzh", work.path(), {}, remove);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(ListDir(work.path()), (std::vector<std::string>{"a.lzh", "one.txt"}));
        EXPECT_EQ(ReadFileBytes(work / "a.lzh"), archive);
    }
}

// A restored a.LZH whose member is a.LZH: the member can only take the archive's place.
TEST(LhaExtract, GivesAMemberTheArchivesNameOnlyOnceTheArchiveIsGone) {
    const Bytes inner = ToBytes("the member, not the archive");
    testing::FixtureMember same = testing::StoredFile("a.LZH", inner);
    const Bytes archive = testing::BuildArchive({Named("other.txt"), same});
    {
        SCOPED_TRACE("without removing the archive");
        TempDir work;
        WriteFileBytes(work / "a.LZH", archive);
        const ArchiveResult r = ExtractAll(work / "a.LZH", work.path());
        EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kNotAllWritten)) << r.reason;
        EXPECT_EQ(ReadFileBytes(work / "a.LZH"), archive);
        EXPECT_EQ(ListDir(work.path()), (std::vector<std::string>{"a.LZH", "other.txt"}));
    }
    {
        SCOPED_TRACE("removing the archive");
        TempDir work;
        WriteFileBytes(work / "a.LZH", archive);
        const ArchiveResult r =
            ExtractAll(work / "a.LZH", work.path(), {}, {.remove_archive = true});
        ASSERT_TRUE(r.ok()) << r.reason;
        EXPECT_EQ(ReadFileBytes(work / "a.LZH"), inner);
        EXPECT_EQ(ListDir(work.path()), (std::vector<std::string>{"a.LZH", "other.txt"}));
    }
    {
        SCOPED_TRACE("removing the archive, but another member fails");
        TempDir work;
        testing::FixtureMember bad = Named("bad.txt");
        bad.break_file_crc = true;
        const Bytes failing = testing::BuildArchive({same, bad});
        WriteFileBytes(work / "a.LZH", failing);
        const ArchiveResult r =
            ExtractAll(work / "a.LZH", work.path(), {}, {.remove_archive = true});
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(ReadFileBytes(work / "a.LZH"), failing);
        EXPECT_EQ(ListDir(work.path()), (std::vector<std::string>{"a.LZH"}));
    }
}

// A member that declares 100 bytes and expands to megabytes is cut at its declared size.
TEST(LhaExtract, StopsAMemberAtItsDeclaredSize) {
    TempDir work;
    WriteFileBytes(work / "zeros", Bytes(8u << 20, 0));
    ASSERT_TRUE(AddFile(work / "bomb.lzh", work / "zeros").ok());
    Bytes bomb = ReadFileBytes(work / "bomb.lzh");
    ASSERT_EQ(std::string(bomb.begin() + 2, bomb.begin() + 7), "-lh5-");
    ASSERT_LT(bomb.size(), 64u << 10);
    const Bytes hundred(100, 0);
    struct BombCase {
        const char* label;
        std::uint16_t crc;
        bool extracts;
    };
    // A CRC-16 of zeros is 0 however many there are, so only a different CRC tells the
    // whole stream from its first 100 bytes.
    const BombCase cases[] = {{"CRC that the declared bytes do not have", 0x1234, false},
                              {"CRC of the declared bytes", Crc16(hundred), true}};
    for (const BombCase& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes archive = bomb;
        testing::SetDeclaredSize(archive, 100, c.crc);
        WriteFileBytes(work / "a.lzh", archive);
        TempDir out;
        const ArchiveResult r = ExtractAll(work / "a.lzh", out.path());
        EXPECT_EQ(r.ok(), c.extracts) << r.reason;
        if (c.extracts) {
            EXPECT_EQ(ReadFileBytes(out / "zeros"), hundred);
        } else {
            EXPECT_TRUE(ListDir(out.path()).empty());
        }
    }
}

// A person's "stop" arrives as an exception from progress: nothing half-done stays behind.
TEST(LhaExtract, ProgressThatThrowsLeavesNoMemberAndTheArchive) {
    TempDir work;
    WriteFileBytes(work / "one.bin", testing::RandomBytes(6u << 20, 1));
    WriteFileBytes(work / "two.bin", testing::RandomBytes(6u << 20, 2));
    ASSERT_TRUE(AddFile(work / "a.lzh", work / "one.bin").ok());
    ASSERT_TRUE(AddFile(work / "a.lzh", work / "two.bin").ok());
    const Bytes archive = ReadFileBytes(work / "a.lzh");
    struct StopCase {
        const char* label;
        int stop_at_call;
    };
    // Two members of 6 MiB report at 4, 8 and 12 MiB of output, then once at the end.
    for (const StopCase& c :
         {StopCase{"first report", 1}, StopCase{"later report", 2}, StopCase{"last report", 4}}) {
        SCOPED_TRACE(c.label);
        TempDir out;
        int calls = 0;
        EXPECT_THROW(ExtractAll(work / "a.lzh", out.path(),
                                [&](std::uint64_t, std::uint64_t) {
                                    if (++calls == c.stop_at_call) {
                                        throw std::runtime_error("stopped");
                                    }
                                },
                                {.remove_archive = true}),
                     std::runtime_error);
        EXPECT_EQ(calls, c.stop_at_call);
        EXPECT_TRUE(ListDir(out.path()).empty());
        EXPECT_EQ(ReadFileBytes(work / "a.lzh"), archive);
    }
}

// Only what provably is a hidden temporary of a process that is gone is removed: the name
// carries this host, a gone pid and a random part, and the entry is a file of ours with no
// other name. A file that a person owns under a name of the older form (".morvik-PID-N"), one
// with a second link, a folder or a link of the temporaries' form all stay.
TEST(LhaExtract, RemovesOnlyTheTemporariesOfProcessesThatAreGone) {
    TempDir dir;
    const pid_t dead = morvik::testing::GonePid();
    const std::string prefix(base::kHiddenTempPrefix);
    const std::string tag = morvik::testing::OwnerTagWithPid(dead);
    const std::string stale = prefix + tag + "0123456789ab";
    const std::string linked = prefix + tag + "00000000000b";
    const std::string folder = prefix + tag + "00000000000c";
    const std::string symlink = prefix + tag + "00000000000d";
    const std::vector<std::string> kept = {
        base::NewTemporaryName(prefix),
        prefix + morvik::testing::OwnerTagWithPid(::getppid()) + "0123456789ab",
        prefix + "elsewhere.example-" + std::to_string(dead) + "-0123456789ab",
        ".morvik-" + std::to_string(dead) + "-3",
        ".morvik-" + std::to_string(dead),
        ".morvik--1-2",
        "morvik-" + std::to_string(dead) + "-1",
        "file.txt",
        linked,
        "second-name",
        folder,
        symlink};
    WriteFileBytes(dir / stale, ToBytes("left by a killed run"));
    for (const std::string& name : kept) {
        if (name != folder && name != symlink && name != "second-name") {
            WriteFileBytes(dir / name, ToBytes("keep"));
        }
    }
    ASSERT_EQ(::link((dir / linked).c_str(), (dir / "second-name").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / folder).c_str(), 0755), 0);
    ASSERT_EQ(::symlink("file.txt", (dir / symlink).c_str()), 0);
    RemoveStaleTemporaries(dir.path());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListDir(dir.path()), expected);
}

// Extracting cleans the directory of what a killed run left there, and a member may not take
// a name of the temporaries' form, which a later cleanup could take for one.
TEST(LhaExtract, CleansTheDirectoryAndKeepsTheTemporariesNamesFree) {
    TempDir work;
    ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
    const std::string stale = std::string(base::kHiddenTempPrefix) +
                              morvik::testing::OwnerTagWithPid(morvik::testing::GonePid()) +
                              "0123456789ab";
    WriteFileBytes(work / ("out/" + stale), ToBytes("left by a killed run"));
    WriteFileBytes(work / "a.lzh", testing::BuildArchive({Named("first.txt"), Named(stale)}));
    const ArchiveResult r = ExtractAll(work / "a.lzh", work / "out");
    EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kNotAllWritten)) << r.reason;
    EXPECT_NE(r.reason.find("temporary"), std::string::npos) << r.reason;
    EXPECT_EQ(ListDir(work / "out"), std::vector<std::string>{"first.txt"});
}

}  // namespace
}  // namespace morvik::archiver
