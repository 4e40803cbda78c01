// Compatibility with independent LHA tools, both ways: archives we write must be accepted
// and extracted byte for byte by lhasa, bsdtar and 7z; archives from jlha must be extended by
// our add and extracted by our extract, and then still list every member in each tool.
// The tools come from the test set-up (scripts/install-deps.sh); under CI=true a missing one
// fails the test.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "archiver/archiver_test_support.h"
#include "archiver/external_tool.h"
#include "archiver/lha_archiver.h"

namespace morvik::archiver {
namespace {

using testing::Bytes;
using testing::ListDir;
using testing::ReadFileBytes;
using testing::RunTool;
using testing::TempDir;
using testing::ToBytes;
using testing::WriteFileBytes;

using Files = std::map<std::string, Bytes>;

Files SampleFiles() {
    return {
        {"empty.txt", {}},
        {"tiny.txt", ToBytes("Hello, world!\n")},
        {"with blanks & signs.txt", ToBytes("a name that a command line would split\n")},
        {"text.txt", testing::TextBytes(1200000, 21)},  // several -lh5- blocks
        {"random.bin", testing::RandomBytes(150000, 22)},
        {"repetitive.dat", testing::RepeatedBytes(600000, "0123456789abcdef")},
        {"\xe8\xa1\xa8\xe7\xa4\xba.txt", ToBytes("non-ASCII name\n")},
    };
}

void MakeDir(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
}

void WriteAll(const std::string& dir, const Files& files) {
    for (const auto& [name, data] : files) {
        WriteFileBytes(dir + "/" + name, data);
    }
}

// Every file arrived with its name and exact content, and nothing else did.
void ExpectSameFiles(const std::string& dir, const Files& files, const std::string& who) {
    std::vector<std::string> names;
    for (const auto& entry : files) {
        names.push_back(entry.first);
    }
    ASSERT_EQ(ListDir(dir), names) << who;
    for (const auto& [name, data] : files) {
        EXPECT_TRUE(ReadFileBytes(dir + "/" + name) == data) << who << ": " << name;
    }
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(LhaCompat, OurArchivesPassEveryValidatorAndExtractByteForByte) {
    MORVIK_REQUIRE_TOOL(lhasa, "lhasa");
    MORVIK_REQUIRE_TOOL(bsdtar, "bsdtar");
    MORVIK_REQUIRE_TOOL(sevenzip, "7z");
    TempDir work;
    const Files files = SampleFiles();
    MakeDir(work / "in");
    WriteAll(work / "in", files);
    const std::string archive = work / "ours.lzh";
    for (const auto& entry : files) {
        const ArchiveResult r = AddFile(archive, work / ("in/" + entry.first));
        ASSERT_TRUE(r.ok()) << r.reason;
    }

    const auto lhasa_t = RunTool({lhasa, "t", archive});
    EXPECT_EQ(lhasa_t.exit_code, 0) << lhasa_t.output;
    // lhasa stops silently at a header it cannot read, so count what it tested.
    EXPECT_EQ(Count(lhasa_t.output, "Tested"), files.size()) << lhasa_t.output;
    const auto bsdtar_check = RunTool({bsdtar, "-xOf", archive});
    EXPECT_EQ(bsdtar_check.exit_code, 0);
    const auto seven_t = RunTool({sevenzip, "t", archive});
    EXPECT_EQ(seven_t.exit_code, 0) << seven_t.output;
    EXPECT_NE(seven_t.output.find("Everything is Ok"), std::string::npos) << seven_t.output;

    MakeDir(work / "lhasa");
    const auto lhasa_x = RunTool({lhasa, "x", archive}, work / "lhasa");
    EXPECT_EQ(lhasa_x.exit_code, 0) << lhasa_x.output;
    ExpectSameFiles(work / "lhasa", files, "lhasa x");

    MakeDir(work / "bsdtar");
    const auto bsdtar_x = RunTool({bsdtar, "-xf", archive, "-C", work / "bsdtar"});
    EXPECT_EQ(bsdtar_x.exit_code, 0) << bsdtar_x.output;
    ExpectSameFiles(work / "bsdtar", files, "bsdtar -xf");

    MakeDir(work / "7z");
    const auto seven_x = RunTool({sevenzip, "x", "-o" + (work / "7z"), archive});
    EXPECT_EQ(seven_x.exit_code, 0) << seven_x.output;
    ExpectSameFiles(work / "7z", files, "7z x");
}

struct JlhaLevel {
    const char* command;  // jlha's add command: header level, then method -lh5-
    int level;
};

TEST(LhaCompat, ArchivesFromJlhaAreExtendedAndExtracted) {
    MORVIK_REQUIRE_TOOL(jlha, "jlha");
    MORVIK_REQUIRE_TOOL(lhasa, "lhasa");
    MORVIK_REQUIRE_TOOL(bsdtar, "bsdtar");
    MORVIK_REQUIRE_TOOL(sevenzip, "7z");
    const JlhaLevel levels[] = {{"a0o5", 0}, {"a1o5", 1}, {"a2o5", 2}};
    for (const JlhaLevel& level : levels) {
        SCOPED_TRACE(level.command);
        TempDir work;
        MakeDir(work / "in");
        Files files = {
            {"kept.txt", testing::TextBytes(120000, 31)},
            {"replaced.txt", ToBytes("the old version\n")},
            {"small.bin", testing::RandomBytes(3000, 32)},
        };
        WriteAll(work / "in", files);
        const std::string archive = work / "theirs.lzh";
        const auto made = RunTool(
            {jlha, level.command, archive, "kept.txt", "replaced.txt", "small.bin"}, work / "in");
        ASSERT_EQ(made.exit_code, 0) << made.output;
        ASSERT_EQ(ReadFileBytes(archive)[20], level.level) << "jlha wrote another level";

        files["replaced.txt"] = ToBytes("the new version, which replaces the old one\n");
        files["added.txt"] = testing::TextBytes(50000, 33);
        WriteAll(work / "in", files);
        for (const char* name : {"replaced.txt", "added.txt"}) {
            const ArchiveResult r = AddFile(archive, work / ("in/" + std::string(name)));
            ASSERT_TRUE(r.ok()) << r.reason;
        }

        MakeDir(work / "out");
        const ArchiveResult r = ExtractAll(archive, work / "out");
        ASSERT_TRUE(r.ok()) << r.reason;
        ExpectSameFiles(work / "out", files, "our extract");

        const auto lhasa_l = RunTool({lhasa, "l", archive});
        const auto bsdtar_t = RunTool({bsdtar, "-tf", archive});
        const auto seven_l = RunTool({sevenzip, "l", archive});
        const auto lhasa_t = RunTool({lhasa, "t", archive});
        const auto seven_t = RunTool({sevenzip, "t", archive});
        EXPECT_EQ(lhasa_l.exit_code, 0) << lhasa_l.output;
        EXPECT_EQ(bsdtar_t.exit_code, 0) << bsdtar_t.output;
        EXPECT_EQ(seven_l.exit_code, 0) << seven_l.output;
        EXPECT_EQ(lhasa_t.exit_code, 0) << lhasa_t.output;
        EXPECT_EQ(Count(lhasa_t.output, "Tested"), files.size()) << lhasa_t.output;
        EXPECT_EQ(seven_t.exit_code, 0) << seven_t.output;
        for (const auto& entry : files) {
            const std::string& name = entry.first;
            EXPECT_EQ(Count(lhasa_l.output, name), 1u) << "lhasa l: " << name;
            EXPECT_EQ(Count(bsdtar_t.output, name + "\n"), 1u) << "bsdtar -t: " << name;
            EXPECT_EQ(Count(seven_l.output, name), 1u) << "7z l: " << name;
        }
    }
}

}  // namespace
}  // namespace morvik::archiver
