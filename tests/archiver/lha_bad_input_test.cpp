// Damaged and hostile archives: each must fail with a reason, never crash or hang, never
// write outside the directory, and never leave a member that did not check out.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archiver/archiver_test_support.h"
#include "archiver/crc16.h"
#include "archiver/lha_archiver.h"
#include "archiver/lha_fixture.h"
#include "support/file_size_limit.h"

namespace morvik::archiver {
namespace {

using testing::Bytes;
using testing::ListDir;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::ToBytes;
using testing::WriteFileBytes;

const Bytes kFirst = ToBytes("the first member's data\n");
const Bytes kSecond = testing::TextBytes(3000, 2);

struct Outcome {
    ArchiveResult result;
    std::vector<std::string> written;
    bool outside_touched = false;
};

Outcome Extract(const Bytes& archive) {
    TempDir work;
    WriteFileBytes(work / "a.lzh", archive);
    ::mkdir((work / "out").c_str(), 0755);
    Outcome o;
    o.result = ExtractAll(work / "a.lzh", work / "out");
    o.written = ListDir(work / "out");
    o.outside_touched = ListDir(work.path()) != std::vector<std::string>{"a.lzh", "out"};
    // Whatever was written must be complete and correct.
    for (const std::string& name : o.written) {
        const Bytes got = ReadFileBytes(work / ("out/" + std::string(name)));
        EXPECT_TRUE((name == "first.txt" && got == kFirst) ||
                    (name == "second.txt" && got == kSecond))
            << name << " is not a member's true content";
    }
    EXPECT_EQ(ReadFileBytes(work / "a.lzh"), archive);
    return o;
}

Bytes TwoMembers(int level) {
    return testing::BuildArchive({testing::StoredFile("first.txt", kFirst, level),
                                  testing::StoredFile("second.txt", kSecond, level)});
}

// Cut anywhere: complete members before the cut may come out, the rest must not.
TEST(LhaBadInput, TruncatedArchivesFailCleanly) {
    for (int level : {0, 1, 2}) {
        const Bytes full = TwoMembers(level);
        const std::size_t first_end =
            testing::BuildMember(testing::StoredFile("first.txt", kFirst, level)).size();
        for (std::size_t cut = 1; cut + 1 < full.size(); cut += (cut < 200 ? 1 : 97)) {
            SCOPED_TRACE("level " + std::to_string(level) + ", cut at " + std::to_string(cut));
            Bytes b(full.begin(), full.begin() + static_cast<long>(cut));
            const Outcome o = Extract(b);
            EXPECT_FALSE(o.outside_touched);
            if (cut == first_end) {
                // Without its end marker, a one-member archive is still whole.
                EXPECT_TRUE(o.result.ok()) << o.result.reason;
                continue;
            }
            EXPECT_FALSE(o.result.ok());
            EXPECT_FALSE(o.result.reason.empty());
        }
    }
}

TEST(LhaBadInput, MemberWithBadCrcIsNotLeftBehind) {
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        testing::FixtureMember bad = testing::StoredFile("second.txt", kSecond, level);
        bad.break_file_crc = true;
        const Outcome o =
            Extract(testing::BuildArchive({testing::StoredFile("first.txt", kFirst, level), bad}));
        EXPECT_EQ(o.result.status, static_cast<int>(ArchiveStatus::kBadArchive));
        EXPECT_NE(o.result.reason.find("second.txt"), std::string::npos) << o.result.reason;
        EXPECT_EQ(o.written, std::vector<std::string>{"first.txt"});
    }
}

struct Hostile {
    const char* label;
    Bytes archive;
    // Extending checks headers only: an archive whose damage lies in member data (or in
    // what only an extractor checks) is extended, its members copied as they are.
    bool headers_sound = false;
    // What the extraction's reason must say.
    std::string reason;
};

std::vector<Hostile> HostileArchives() {
    std::vector<Hostile> cases;
    auto with = [&](const char* label, bool headers_sound, const char* reason, auto change) {
        testing::FixtureMember m = testing::StoredFile("second.txt", kSecond, 2);
        change(m);
        cases.push_back({label,
                         testing::BuildArchive({testing::StoredFile("first.txt", kFirst, 2), m}),
                         headers_sound, reason});
    };
    with("packed size past the end", false,
         "second.txt: the member is damaged (the archive ends inside it)",
         [](auto& m) { m.packed_override = 0x7FFFFFFF; });
    with("absurd original size", true, "second.txt: the member is damaged (its data is shorter",
         [](auto& m) {
             m.original_from_data = false;
             m.original_size = 0xFFFFFFF0;
         });
    with("stored member shorter than its original size", true,
         "second.txt: the member is damaged (CRC error)", [](auto& m) {
             m.original_from_data = false;
             m.original_size = 100;
         });
    with("header CRC damaged", false, "the archive is damaged (the header CRC does not match)",
         [](auto& m) { m.break_header_check = true; });
    with("unknown method", true, "second.txt: uses the compression method -lhz-",
         [](auto& m) { m.method = "-lhz-"; });
    with("compressed data that is noise", true, "second.txt: the member is damaged", [](auto& m) {
        m.method = "-lh5-";
        m.original_from_data = false;
        m.original_size = 50000;
    });
    Bytes junk = ToBytes("This is not an archive at all, only text that someone renamed.");
    cases.push_back({"not an archive", junk, false, "this is not an LHA archive"});
    Bytes level1 = TwoMembers(1);
    level1[1] ^= 0x01;  // the first member's checksum
    cases.push_back({"level 1 checksum", level1, false, "the header checksum does not match"});
    return cases;
}

TEST(LhaBadInput, HostileArchivesFailWithAReason) {
    for (const Hostile& c : HostileArchives()) {
        SCOPED_TRACE(c.label);
        const Outcome o = Extract(c.archive);
        EXPECT_FALSE(o.outside_touched);
        EXPECT_FALSE(o.result.ok());
        EXPECT_FALSE(o.result.reason.empty());
        EXPECT_NE(o.result.reason.find(c.reason), std::string::npos) << o.result.reason;
        EXPECT_TRUE(std::find(o.written.begin(), o.written.end(), "second.txt") == o.written.end());
    }
}

// A -lh5- member written by us, then damaged: its recorded CRC, or a byte of its data.
struct CompressedDamage {
    const char* label;
    bool in_data;
};

TEST(LhaBadInput, DamagedCompressedMemberIsNotLeftBehind) {
    const CompressedDamage cases[] = {{"file CRC", false}, {"compressed data", true}};
    for (const CompressedDamage& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir work;
        WriteFileBytes(work / "first.txt", kFirst);
        WriteFileBytes(work / "second.txt", kSecond);
        ASSERT_TRUE(AddFile(work / "a.lzh", work / "second.txt").ok());
        ASSERT_TRUE(AddFile(work / "a.lzh", work / "first.txt").ok());
        Bytes archive = ReadFileBytes(work / "a.lzh");
        ASSERT_EQ(std::string(archive.begin() + 2, archive.begin() + 7), "-lh5-");
        const std::size_t header_size = archive[0] | (archive[1] << 8);
        if (c.in_data) {
            archive[header_size + 40] ^= 0x10;
        } else {
            archive[21] ^= 0x01;
            // Keep the header itself valid: only the data check may catch this.
            archive[27] = archive[28] = 0;
            const std::uint16_t crc = Crc16({archive.data(), header_size});
            archive[27] = static_cast<std::uint8_t>(crc);
            archive[28] = static_cast<std::uint8_t>(crc >> 8);
        }
        const Outcome o = Extract(archive);
        EXPECT_FALSE(o.result.ok());
        EXPECT_NE(o.result.reason.find("second.txt"), std::string::npos) << o.result.reason;
        EXPECT_TRUE(std::find(o.written.begin(), o.written.end(), "second.txt") == o.written.end());
    }
}

// A -lh5- member whose data decodes to more than its header declares: the decoder would go on
// producing bytes, so the extraction must stop at the declared size instead of writing
// whatever comes (a tiny archive could fill the disk). The file size limit makes any write
// past the declared size fail, which would show as a write failure instead of damage.
TEST(LhaBadInput, MemberLongerThanDeclaredIsNotWrittenPastItsSize) {
    TempDir work;
    WriteFileBytes(work / "second.txt", kSecond);
    ASSERT_TRUE(AddFile(work / "a.lzh", work / "second.txt").ok());
    Bytes archive = ReadFileBytes(work / "a.lzh");
    ASSERT_EQ(std::string(archive.begin() + 2, archive.begin() + 7), "-lh5-");
    constexpr std::uint32_t kDeclared = 100;  // bytes, of 3000 in the data
    // Only the size changes: the file CRC stays that of the whole data.
    const std::uint16_t file_crc = archive[21] | (archive[22] << 8);
    testing::SetDeclaredSize(archive, kDeclared, file_crc);
    WriteFileBytes(work / "b.lzh", archive);
    ::mkdir((work / "out").c_str(), 0755);

    ArchiveResult result;
    {
        const morvik::testing::FileSizeLimit limit(kDeclared + 1);
        result = ExtractAll(work / "b.lzh", work / "out");
    }
    EXPECT_EQ(result.status, static_cast<int>(ArchiveStatus::kBadArchive)) << result.reason;
    EXPECT_NE(result.reason.find("second.txt"), std::string::npos) << result.reason;
    EXPECT_TRUE(ListDir(work / "out").empty());
}

// An archive whose first member header is damaged in its method ID: the reader skips what it
// cannot recognise at the start (the program of a self-extracting archive) and finds the
// second member. The first must not be lost without a word: the commands delete an archive
// that extracted without failure.
TEST(LhaBadInput, DamagedFirstMethodIdIsNotTakenForAProgramInFront) {
    struct Damage {
        const char* label;
        std::size_t offset;
    };
    for (int level : {0, 1, 2}) {
        for (const Damage& d : {Damage{"closing dash", 6}, Damage{"method letter", 4}}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", " + d.label);
            Bytes archive = TwoMembers(level);
            archive[d.offset] = 'x';
            const Outcome o = Extract(archive);
            EXPECT_FALSE(o.outside_touched);
            EXPECT_EQ(o.result.status, static_cast<int>(ArchiveStatus::kBadArchive))
                << o.result.reason;
            EXPECT_NE(o.result.reason.find("damaged"), std::string::npos) << o.result.reason;
        }
    }
}

// A member whose header (its checks made right) claims more packed data than the file holds,
// although what it needs to decode is there: the members behind it cannot be found, so the
// extraction must not count as complete (the commands would then delete the archive).
TEST(LhaBadInput, MemberRunningPastTheEndOfTheArchiveIsDamage) {
    testing::FixtureMember empty = testing::StoredFile("empty.txt", {}, 2);
    empty.packed_override = 0xFFFFFF00u;
    TempDir work;
    WriteFileBytes(work / "a.lzh", testing::BuildArchive({empty}));
    ::mkdir((work / "out").c_str(), 0755);
    const ArchiveResult result = ExtractAll(work / "a.lzh", work / "out");
    EXPECT_EQ(result.status, static_cast<int>(ArchiveStatus::kBadArchive)) << result.reason;
    EXPECT_NE(result.reason.find("damaged"), std::string::npos) << result.reason;
}

// A file that starts with the end marker but goes on: an archive whose first header lost its
// size byte, or no archive at all. Extracting nothing from it is no success (the commands would
// delete it); a lone end marker stays an empty archive.
TEST(LhaBadInput, EndMarkerFollowedByMoreIsNoEmptyArchive) {
    Bytes damaged = TwoMembers(2);
    damaged[0] = 0x00;
    const Outcome o = Extract(damaged);
    EXPECT_EQ(o.result.status, static_cast<int>(ArchiveStatus::kBadArchive)) << o.result.reason;
    EXPECT_FALSE(o.result.reason.empty());
    EXPECT_TRUE(Extract(Bytes{0x00}).result.ok());
}

// Extending a damaged archive must refuse and keep it, whatever the damage.
TEST(LhaBadInput, AddRefusesDamagedArchives) {
    for (const Hostile& c : HostileArchives()) {
        SCOPED_TRACE(c.label);
        TempDir work;
        WriteFileBytes(work / "a.lzh", c.archive);
        WriteFileBytes(work / "new.txt", ToBytes("new"));
        const ArchiveResult r = AddFile(work / "a.lzh", work / "new.txt");
        if (c.headers_sound) {
            EXPECT_TRUE(r.ok()) << r.reason;
            continue;
        }
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(ReadFileBytes(work / "a.lzh"), c.archive);
        EXPECT_EQ(ListDir(work.path()), (std::vector<std::string>{"a.lzh", "new.txt"}));
    }
}

}  // namespace
}  // namespace morvik::archiver
