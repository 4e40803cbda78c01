// Compatibility with independent LHA tools, both ways: archives we write must be accepted
// and extracted byte for byte by lhasa, bsdtar, 7z and jlha, also after an add that failed,
// was stopped or was killed half way; archives from jlha must be extended by our add and
// extracted by our extract, and then still list every member in each tool.
// The tools come from the test set-up (scripts/install-deps.sh); under CI=true a missing one
// fails the test.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "archiver/archiver_test_support.h"
#include "archiver/external_tool.h"
#include "archiver/lha_archiver.h"
#include "archiver/lha_header.h"
#include "support/file_size_limit.h"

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

// Streams that end at every bit alignment, with a match or a literal: jlha drops a last match
// that ends exactly on a byte boundary.
Files StreamEndFiles() {
    Files files;
    files["a300.txt"] = testing::RepeatedBytes(300, "a");
    for (std::uint32_t i = 0; i < 24; ++i) {
        files["end" + std::to_string(i) + ".txt"] = testing::TextBytes(700 + 53 * i, 40 + i);
    }
    return files;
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

bool IsAscii(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
}

// jlha reads names as Latin-1: a non-ASCII name comes out garbled. Every file must still come
// out with its content, and every ASCII name exactly.
void ExpectSameFilesFromJlha(const std::string& dir, const Files& files) {
    const std::vector<std::string> names = ListDir(dir);
    ASSERT_EQ(names.size(), files.size()) << "jlha x";
    std::vector<Bytes> unmatched;
    for (const auto& [name, data] : files) {
        if (IsAscii(name)) {
            EXPECT_TRUE(ReadFileBytes(dir + "/" + name) == data) << "jlha x: " << name;
        } else {
            unmatched.push_back(data);
        }
    }
    for (const std::string& name : names) {
        if (files.count(name) == 0) {
            const auto it =
                std::find(unmatched.begin(), unmatched.end(), ReadFileBytes(dir + "/" + name));
            EXPECT_NE(it, unmatched.end()) << "jlha x: " << name;
            if (it != unmatched.end()) {
                unmatched.erase(it);
            }
        }
    }
}

// Extracts the archive with reader (lhasa, bsdtar, 7z or jlha, each its own way) into the new
// folder dir; the reader must say it succeeded.
void ExtractWith(const std::string& reader, const std::string& archive, const std::string& dir) {
    MakeDir(dir);
    const std::string tool = testing::FindTool(reader);
    const auto run = reader == "lhasa"    ? RunTool({tool, "x", archive}, dir)
                     : reader == "bsdtar" ? RunTool({tool, "-xf", archive, "-C", dir})
                     : reader == "7z"     ? RunTool({tool, "x", "-o" + dir, archive})
                                          : RunTool({tool, "x", archive}, dir);
    EXPECT_EQ(run.exit_code, 0) << reader << ": " << run.output;
}

TEST(LhaCompat, OurArchivesPassEveryValidatorAndExtractByteForByte) {
    MORVIK_REQUIRE_TOOL(lhasa, "lhasa");
    MORVIK_REQUIRE_TOOL(bsdtar, "bsdtar");
    MORVIK_REQUIRE_TOOL(sevenzip, "7z");
    MORVIK_REQUIRE_TOOL(jlha, "jlha");
    TempDir work;
    Files files = SampleFiles();
    files.merge(StreamEndFiles());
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

    for (const char* reader : {"lhasa", "bsdtar", "7z"}) {
        ExtractWith(reader, archive, work / reader);
        ExpectSameFiles(work / reader, files, reader);
    }
    // jlha's own test checks no CRC: compare what it extracts.
    ExtractWith("jlha", archive, work / "jlha");
    ExpectSameFilesFromJlha(work / "jlha", files);
}

// Japanese names as people give them. In CP932 several hold a 0x5C trail byte (予定表, ソフト,
// 表示, 能力) or a character whose round trip differs (〜, －); here they are UTF-8 throughout.
const char* const kJapaneseNames[] = {
    "予定表.xls",      "ソフト一覧.txt", "表示.txt",       "能力評価.doc",      "報告書.txt",
    "議事録 2024.pdf", "年賀状_54.lzh",  "写真〜旅行.jpg", "見積－改訂版.xlsx", "ｶﾀｶﾅ.txt",
};

// Our members carry their names in UTF-8, which the readers of this platform take: bsdtar
// (libarchive) and 7z list and extract them under exactly that name, lhasa extracts them so
// (it lists each non-ASCII byte as '?'), and our own extraction gives them back.
TEST(LhaCompat, JapaneseMemberNamesStayUtf8ForEveryReader) {
    MORVIK_REQUIRE_TOOL(lhasa, "lhasa");
    MORVIK_REQUIRE_TOOL(bsdtar, "bsdtar");
    MORVIK_REQUIRE_TOOL(sevenzip, "7z");
    TempDir work;
    MakeDir(work / "in");
    Files files;
    std::uint32_t seed = 60;
    for (const char* name : kJapaneseNames) {
        files[name] = testing::TextBytes(500 + seed, seed);
        ++seed;
    }
    WriteAll(work / "in", files);
    const std::string archive = work / "names.lzh";
    for (const auto& entry : files) {
        const ArchiveResult r = AddFile(archive, work / ("in/" + entry.first));
        ASSERT_TRUE(r.ok()) << r.reason;
    }

    // As stored: the UTF-8 bytes themselves.
    {
        const Bytes bytes = ReadFileBytes(archive);
        std::set<std::string> stored;
        for (std::size_t at = 0; at < bytes.size() && bytes[at] != 0;) {
            const HeaderParse p = ParseMemberHeader({bytes.data() + at, bytes.size() - at});
            ASSERT_EQ(p.status, HeaderStatus::kOk) << p.error;
            stored.emplace(p.header.name.begin(), p.header.name.end());
            at += p.header.member_size();
        }
        std::set<std::string> expected;
        for (const auto& entry : files) {
            expected.insert(entry.first);
        }
        EXPECT_EQ(stored, expected);
    }

    const auto bsdtar_t = RunTool({bsdtar, "-tf", archive});
    EXPECT_EQ(bsdtar_t.exit_code, 0) << bsdtar_t.output;
    const auto seven_l = RunTool({sevenzip, "l", "-slt", archive});
    EXPECT_EQ(seven_l.exit_code, 0) << seven_l.output;
    for (const auto& entry : files) {
        const std::string& name = entry.first;
        EXPECT_EQ(Count(bsdtar_t.output, name + "\n"), 1u) << "bsdtar -t: " << name;
        EXPECT_EQ(Count(seven_l.output, "Path = " + name + "\n"), 1u) << "7z l: " << name;
    }

    for (const char* reader : {"bsdtar", "7z", "lhasa"}) {
        ExtractWith(reader, archive, work / reader);
        ExpectSameFiles(work / reader, files, reader);
    }
    MakeDir(work / "ours");
    const ArchiveResult ours = ExtractAll(archive, work / "ours");
    ASSERT_TRUE(ours.ok()) << ours.reason;
    ExpectSameFiles(work / "ours", files, "our extract");
}

// Every reader gets back exactly these files from the archive.
void ExpectEveryReaderExtracts(const std::string& archive, const Files& files,
                               const std::string& work, const std::string& label) {
    SCOPED_TRACE(label);
    const std::string lhasa = testing::FindTool("lhasa");
    const std::string sevenzip = testing::FindTool("7z");
    const auto lhasa_t = RunTool({lhasa, "t", archive});
    EXPECT_EQ(lhasa_t.exit_code, 0) << lhasa_t.output;
    EXPECT_EQ(Count(lhasa_t.output, "Tested"), files.size()) << lhasa_t.output;
    const auto seven_t = RunTool({sevenzip, "t", archive});
    EXPECT_EQ(seven_t.exit_code, 0) << seven_t.output;

    const std::string out = work + "/" + label;
    MakeDir(out);
    for (const char* reader : {"lhasa", "bsdtar", "7z", "jlha"}) {
        const std::string dir = out + "/" + reader;
        ExtractWith(reader, archive, dir);
        ExpectSameFiles(dir, files, reader);
    }
}

// Adds big.bin to the archive in a child process that dies once the first progress report
// comes, with part of the member's data written: what a crash or a kill leaves.
void AddAndDieHalfWay(const std::string& archive, const std::string& file) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        AddFile(archive, file, [](std::uint64_t, std::uint64_t) { ::_exit(0); });
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not die half way";
}

// One add in a batch fails, is stopped or is killed: the members before it stay readable by
// every reader, and the batch can go on.
TEST(LhaCompat, EarlierMembersSurviveAFailedStoppedOrKilledAdd) {
    MORVIK_REQUIRE_TOOL(lhasa, "lhasa");
    MORVIK_REQUIRE_TOOL(bsdtar, "bsdtar");
    MORVIK_REQUIRE_TOOL(sevenzip, "7z");
    MORVIK_REQUIRE_TOOL(jlha, "jlha");
    TempDir work;
    MakeDir(work / "in");
    Files files = {
        {"first.txt", testing::TextBytes(3000, 51)},
        {"second.bin", testing::RandomBytes(2000, 52)},
        {"third.txt", testing::TextBytes(150000, 53)},
    };
    WriteAll(work / "in", files);
    const std::string archive = work / "batch.lzh";
    for (const auto& entry : files) {
        ASSERT_TRUE(AddFile(archive, work / ("in/" + entry.first)).ok());
    }
    // Incompressible and large: progress is reported while its data is being written.
    WriteFileBytes(work / "big.bin", testing::RandomBytes(9u << 20, 54));

    {
        const morvik::testing::FileSizeLimit limit(ReadFileBytes(archive).size() + (2u << 20));
        const ArchiveResult r = AddFile(archive, work / "big.bin");
        EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kWriteFailed)) << r.reason;
    }
    ExpectEveryReaderExtracts(archive, files, work.path(), "after a full disk");

    struct Stop {};
    EXPECT_THROW(
        AddFile(archive, work / "big.bin", [](std::uint64_t, std::uint64_t) { throw Stop(); }),
        Stop);
    ExpectEveryReaderExtracts(archive, files, work.path(), "after a stop");

    AddAndDieHalfWay(archive, work / "big.bin");
    ASSERT_GT(ReadFileBytes(archive).size(), std::size_t{1} << 20) << "nothing was written";
    ExpectEveryReaderExtracts(archive, files, work.path(), "after a kill");

    // The next add drops what the killed one left behind.
    files["after.txt"] = ToBytes("added after all that\n");
    WriteAll(work / "in", files);
    ASSERT_TRUE(AddFile(archive, work / "in/after.txt").ok());
    ExpectEveryReaderExtracts(archive, files, work.path(), "after the next add");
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
