// Our extraction against lhasa's, archive by archive: archives from jlha (every method and
// header level it writes, folder entries, Shift-JIS names) and archives crafted field by field
// (methods and names of other tools, MacLHA's MacBinary wrapper, Amiga LhA's nameless folder
// entries, a member named like its archive, a decompression bomb made small). Each member must
// come out flat under its bare name, in UTF-8, with exactly the bytes that `lhasa x` extracts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "archiver/archiver_test_support.h"
#include "archiver/crc16.h"
#include "archiver/external_tool.h"
#include "archiver/lha_archiver.h"
#include "archiver/lha_fixture.h"
#include "archiver/lha_header.h"
#include "archiver/macbinary.h"

namespace morvik::archiver {
namespace {

using testing::Bytes;
using testing::ListDir;
using testing::ReadFileBytes;
using testing::RunTool;
using testing::TempDir;
using testing::ToBytes;
using testing::WriteFileBytes;

// テスト.txt: Shift-JIS with no 0x5C trail byte, which lhasa would take for a separator at
// level 0.
const Bytes kSjisName = {0x83, 0x65, 0x83, 0x58, 0x83, 0x67, '.', 't', 'x', 't'};
// UTF-8 takes three bytes for each of the three kana. The last hex escape ends at the dot, which
// is no hex digit; a letter from a to f there would be swallowed into it.
const std::string kSjisAsUtf8 = "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt";
// The same bytes as a string, for the lhasa side of the comparison: lhasa is expected to write the
// name unconverted, while our side must give kSjisAsUtf8. It is built from kSjisName, so it has to
// stay below it.
const std::string kSjisRaw(kSjisName.begin(), kSjisName.end());

// One archive and what must come out of it. Building is deferred to make, because the working
// directory and the path of jlha are known only inside the test's loop.
struct Fixture {
    std::string label;
    std::string archive_name;
    // Builds the archive at the given path, with jlha or from crafted bytes.
    std::function<void(const std::string& jlha, const TempDir& work, const std::string& path)> make;
    // Our file name and the path that lhasa x gives the same member.
    std::map<std::string, std::string> members;
    // With this set the test copies the archive into our output directory first, so a member may
    // share its name and has to take its place.
    bool remove_archive = false;  // extracted beside itself, as a restore does
};

// Returns void because ASSERT_EQ needs that. A failure leaves only this function: the caller runs
// on and fails at a later step.
void MakeDir(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
}

// The input tree for jlha: a folder t with text, binary, an empty file and a Japanese name.
void JlhaInput(const TempDir& work) {
    // Parent first, since mkdir creates one level at a time.
    MakeDir(work / "in");
    MakeDir(work / "in/t");
    WriteFileBytes(work / "in/t/text.txt", testing::TextBytes(90000, 41));
    WriteFileBytes(work / "in/t/random.bin", testing::RandomBytes(20000, 42));
    WriteFileBytes(work / "in/t/empty.txt", {});
    WriteFileBytes(work / ("in/t/" + kSjisAsUtf8), ToBytes("named in Shift-JIS\n"));
}

// The command is captured by value, as the lambda runs long after the caller's string is gone.
Fixture FromJlha(const std::string& command) {
    Fixture f;
    f.label = "jlha " + command;
    f.archive_name = "t.lzh";
    f.make = [command](const std::string& jlha, const TempDir& work, const std::string& path) {
        JlhaInput(work);
        // y: names in Shift-JIS, as Japanese Windows tools write them.
        const auto made = RunTool({jlha, command + "y", path, "t"}, work / "in");
        // Leaves only the lambda. If no archive was written, the test's own check that the file
        // exists ends the run.
        ASSERT_EQ(made.exit_code, 0) << made.output;
    };
    // On the left the flat names that we write, on the right the path below t that jlha stored.
    // The folder entry for t has no line here, since a flat extraction writes nothing for it.
    f.members = {{"text.txt", "t/text.txt"},
                 {"random.bin", "t/random.bin"},
                 {"empty.txt", "t/empty.txt"},
                 {kSjisAsUtf8, "t/" + kSjisRaw}};
    return f;
}

// Wraps a function that returns archive bytes into a fixture. It needs no jlha, but is handed the
// working directory for cases that must first create files, as the bomb does.
Fixture Crafted(std::string label, std::function<Bytes(const TempDir&)> bytes,
                std::map<std::string, std::string> members) {
    Fixture f;
    f.label = std::move(label);
    f.archive_name = "crafted.lzh";
    f.make = [bytes](const std::string&, const TempDir& work, const std::string& path) {
        WriteFileBytes(path, bytes(work));
    };
    f.members = std::move(members);
    return f;
}

// Only the method's label is changed; the data stay uncompressed. So the method must be one that
// stores, such as -lh0-, -lz4- or -pm0-, or the decoder would read plain text as a compressed
// stream.
testing::FixtureMember Stored(const std::string& method, const std::string& name, int level) {
    testing::FixtureMember m = testing::StoredFile(name, testing::TextBytes(3000, 43), level);
    m.method = method;
    return m;
}

// The name is set as raw bytes after construction. The OS ID matters from level 1 up; a level 0
// header has no field for it.
testing::FixtureMember SjisMember(int level, std::uint8_t os_id) {
    testing::FixtureMember m = testing::StoredFile("", ToBytes("sjis"), level);
    m.name = kSjisName;
    m.os_id = os_id;
    return m;
}

std::vector<Fixture> Fixtures() {
    std::vector<Fixture> all;
    // FromJlha appends y to each, so "a2o6" runs as "a2o6y".
    for (const char* command : {"a", "a0o5", "a1o5", "a2z", "a2o5", "a2o6", "a2o7"}) {
        all.push_back(FromJlha(command));
    }
    all.push_back(Crafted("stored methods of LArc and PMarc",
                          [](const TempDir&) {
                              return testing::BuildArchive({Stored("-lz4-", "larc.txt", 0),
                                                            Stored("-pm0-", "pmarc.txt", 0)});
                          },
                          {{"larc.txt", "larc.txt"}, {"pmarc.txt", "pmarc.txt"}}));
    all.push_back(Crafted("level 3 headers, as LHA for OS/2 writes them",
                          [](const TempDir&) {
                              // The folder entry precedes the file inside it and is not among the
                              // expected members: lhasa makes a folder for it, which
                              // RegularFilesUnder does not count, and we write nothing.
                              testing::FixtureMember dir = testing::StoredFile("", {}, 3);
                              dir.method = "-lhd-";
                              // In the directory header 0xFF stands for the path separator and
                              // also ends the path, so these bytes mean "sub/".
                              dir.directory = {'s', 'u', 'b', 0xFF};
                              testing::FixtureMember file = Stored("-lh0-", "three.txt", 3);
                              file.directory = dir.directory;
                              return testing::BuildArchive({dir, file, SjisMember(3, 'M')});
                          },
                          {{"three.txt", "sub/three.txt"}, {kSjisAsUtf8, kSjisRaw}}));
    // Three OS IDs at two levels give six fixtures. Level 0 has its own below, and level 3 is
    // covered by the one above.
    for (const std::uint8_t os_id : {std::uint8_t{0}, std::uint8_t{'M'}, std::uint8_t{'U'}}) {
        for (const int level : {1, 2}) {
            // The inner lambda copies level and os_id, as it runs after both loops have ended.
            all.push_back(Crafted(
                "Shift-JIS name at level " + std::to_string(level) + ", OS " +
                    std::to_string(os_id),
                [=](const TempDir&) { return testing::BuildArchive({SjisMember(level, os_id)}); },
                {{kSjisAsUtf8, kSjisRaw}}));
        }
    }
    all.push_back(Crafted("Shift-JIS name at level 0",
                          [](const TempDir&) { return testing::BuildArchive({SjisMember(0, 0)}); },
                          {{kSjisAsUtf8, kSjisRaw}}));
    all.push_back(
        Crafted("names with a file comment, as Amiga and MorphOS tools write them",
                [](const TempDir&) {
                    auto commented = [](const std::string& name, int level) {
                        testing::FixtureMember m = Stored("-lh0-", "", level);
                        // The length is given because the text starts with a NUL: one byte for it
                        // and nine for "a comment". Without the 10 the string would end at once
                        // and the comment be lost.
                        m.name = ToBytes(name + std::string("\0a comment", 10));
                        m.os_id = kOsAmiga;
                        return m;
                    };
                    return testing::BuildArchive({commented("zero.txt", 0), commented("one.txt", 1),
                                                  commented("two.txt", 2)});
                },
                {{"zero.txt", "zero.txt"}, {"one.txt", "one.txt"}, {"two.txt", "two.txt"}}));
    all.push_back(
        Crafted("MS-DOS and Atari paths in level-0/1 name fields",
                [](const TempDir&) {
                    // Here the path sits in the name field itself with backslashes. We must cut it
                    // down to atari.txt, while lhasa turns it into sub/deep/atari.txt.
                    testing::FixtureMember atari = Stored("-lh0-", "sub\\deep\\atari.txt", 1);
                    atari.os_id = 'a';
                    return testing::BuildArchive({Stored("-lh0-", "sub\\deep\\zero.txt", 0), atari,
                                                  Stored("-lh0-", "sub\\dos.txt", 1)});
                },
                {{"zero.txt", "sub/deep/zero.txt"},
                 {"atari.txt", "sub/deep/atari.txt"},
                 {"dos.txt", "sub/dos.txt"}}));
    all.push_back(Crafted(
        "MacLHA members in their MacBinary wrapper",
        [](const TempDir&) {
            const Bytes text = testing::TextBytes(5000, 44);
            const Bytes resource = testing::RandomBytes(700, 45);
            // Takes its member by value, so it marks a copy and leaves the other fields alone.
            auto mac = [](testing::FixtureMember m) {
                m.os_id = kOsMacOs;
                return m;
            };
            // The header names another file: a MacBinary file archived as such stays whole.
            const Bytes archived = testing::MacBinaryWrapped("archived", text, resource);
            // Wrapped, but not by MacLHA.
            testing::FixtureMember dos =
                testing::StoredFile("dos.txt", testing::MacBinaryWrapped("dos.txt", text, {}));
            // The first three lose their wrapper: what is left is the data fork, or for icon,
            // which has none, the resource fork. The last two keep it, one because the wrapped
            // name "archived" is not the member's "archived.bin", the other because its OS ID is
            // not that of a Mac.
            return testing::BuildArchive({
                mac(testing::StoredFile("one.txt", testing::MacBinaryWrapped("one.txt", text, {}),
                                        1)),
                mac(testing::CompressedFile(
                    "two.txt", testing::MacBinaryWrapped("two.txt", text, resource), 2)),
                mac(testing::StoredFile("icon", testing::MacBinaryWrapped("icon", {}, resource))),
                mac(testing::CompressedFile("archived.bin", archived)),
                dos,
            });
        },
        {{"one.txt", "one.txt"},
         {"two.txt", "two.txt"},
         {"icon", "icon"},
         {"archived.bin", "archived.bin"},
         {"dos.txt", "dos.txt"}}));
    all.push_back(Crafted("an Amiga -lh0- folder entry without a name",
                          [](const TempDir&) {
                              testing::FixtureMember file = Stored("-lh0-", "f.txt", 1);
                              file.os_id = kOsAmiga;
                              file.directory = {'d', 'i', 'r', 0xFF};
                              // The method stays -lh0-, so only the missing name tells this entry
                              // from an empty file. It adds no expected member.
                              testing::FixtureMember folder = testing::StoredFile("", {}, 1);
                              folder.os_id = kOsAmiga;
                              folder.directory = {'d', 'i', 'r', 0xFF, 'e',
                                                  'm', 'p', 't', 'y',  0xFF};
                              // Last: lhasa 0.3.1 stops at such an entry (silently, with success).
                              return testing::BuildArchive({file, folder});
                          },
                          {{"f.txt", "dir/f.txt"}}));
    Fixture same = Crafted(
        "a member named like its archive",
        [](const TempDir&) {
            return testing::BuildArchive({testing::StoredFile("a.LZH", ToBytes("inner\n")),
                                          testing::StoredFile("b.txt", ToBytes("beside\n"))});
        },
        {{"a.LZH", "a.LZH"}, {"b.txt", "b.txt"}});
    // Must equal the member's name to the letter, as the clash is what this fixture tests.
    same.archive_name = "a.LZH";
    same.remove_archive = true;
    all.push_back(same);
    all.push_back(Crafted("a decompression bomb made small",
                          [](const TempDir& work) {
                              WriteFileBytes(work / "zeros", Bytes(8u << 20, 0));
                              // EXPECT, not ASSERT, because this lambda returns a value.
                              EXPECT_TRUE(AddFile(work / "bomb.lzh", work / "zeros").ok());
                              Bytes bomb = ReadFileBytes(work / "bomb.lzh");
                              // The header now declares 100 bytes while the stream still expands
                              // to 8 MiB. The CRC of zeros is 0 at any length, so it cannot show
                              // whether the output was cut; the comparison with lhasa's 100 bytes
                              // does.
                              testing::SetDeclaredSize(bomb, 100, Crc16(Bytes(100, 0)));
                              return bomb;
                          },
                          {{"zeros", "zeros"}}));
    return all;
}

// Walks subfolders, since lhasa keeps the stored paths, and counts files only.
std::size_t RegularFilesUnder(const std::string& dir) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        n += entry.is_regular_file() ? 1 : 0;
    }
    return n;
}

// Each fixture gets a fresh directory with the archive in made and the two results in lhasa and
// ours. A failed ASSERT ends the whole test, so later fixtures do not run; a failed EXPECT lets
// the loop go on.
TEST(LhaExtractCompat, EveryFixtureComesOutAsLhasaExtractsIt) {
    MORVIK_REQUIRE_TOOL(lhasa, "lhasa");
    MORVIK_REQUIRE_TOOL(jlha, "jlha");
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.label);
        TempDir work;
        MakeDir(work / "made");
        const std::string made = work / ("made/" + f.archive_name);
        f.make(jlha, work, made);
        ASSERT_TRUE(testing::FileExists(made));

        MakeDir(work / "lhasa");
        const auto theirs = RunTool({lhasa, "x", made}, work / "lhasa");
        ASSERT_EQ(theirs.exit_code, 0) << theirs.output;
        // The exit code is not enough, as lhasa can stop early and still report success. The count
        // shows whether it really extracted every expected member.
        EXPECT_EQ(RegularFilesUnder(work / "lhasa"), f.members.size()) << theirs.output;

        MakeDir(work / "ours");
        std::string archive = made;
        if (f.remove_archive) {
            // Extraction removes this copy; the one in made is left alone.
            archive = work / ("ours/" + f.archive_name);
            WriteFileBytes(archive, ReadFileBytes(made));
        }
        const ArchiveResult r =
            ExtractAll(archive, work / "ours", {}, {.remove_archive = f.remove_archive});
        ASSERT_TRUE(r.ok()) << r.reason;

        // The map yields its keys in byte order, which is the order ListDir returns.
        std::vector<std::string> names;
        for (const auto& entry : f.members) {
            names.push_back(entry.first);
        }
        // The whole listing must match, so a leftover archive, a folder or a temporary fails it
        // too. For a.LZH the name alone proves nothing, as archive and member share it; there the
        // bytes below decide.
        EXPECT_EQ(ListDir(work / "ours"), names);
        for (const auto& [ours, lhasa_path] : f.members) {
            EXPECT_TRUE(ReadFileBytes(work / ("ours/" + ours)) ==
                        ReadFileBytes(work / ("lhasa/" + lhasa_path)))
                << ours;
        }
    }
}

}  // namespace
}  // namespace morvik::archiver
