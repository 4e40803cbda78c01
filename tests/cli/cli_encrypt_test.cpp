/*
 * Runs the encrypt command of vembra-cli on small files in the fixture's directory and judges it
 * from outside: exit status, error text, what lies in the output folder and which name the header
 * stores. A test writes its inputs under in/, runs Cli and, where the round trip matters, hands
 * the result to Restore, which depends on the owner code then registered. Exit status 2 stands for
 * a command line or code that cannot be used, 1 for a file or setting that fails during the run,
 * and 0 covers runs that merely print a notice.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/cli_fixture.h"
#include "files/encrypted_header.h"
#include "files/messages.h"
#include "support/file_size_limit.h"

namespace morvik {
namespace {

using testing::CliFilesTest;
using testing::CliSays;
using testing::CodeOf;
using testing::kOtherPassword;
using testing::kOwnerPassword;
using testing::RandomBytes;
using testing::ReadFile;
using testing::WriteFile;

using CliEncrypt = CliFilesTest;

// The name stored in an encrypted file's header, read with the code it was made for.
std::string StoredName(const std::string& path, const std::string& code) {
    const std::string bytes = ReadFile(path);
    files::Header header{};
    // The smaller of the two sizes bounds the copy, so a file shorter than a header leaves the
    // remaining bytes zero instead of reading past the end. The check below gets the file's real
    // size and does not stop the helper when it fails.
    std::copy_n(bytes.begin(), std::min(bytes.size(), header.size()), header.begin());
    EXPECT_TRUE(files::HeaderMatchesCode(header, bytes.size(), code)) << path;
    return files::ReadStoredName(header, code);
}

TEST_F(CliEncrypt, SelfEncryptsEachFileIntoTheOutputDirectoryAndTheOwnerRestoresIt) {
    const std::string a = RandomBytes(100'000, 1);
    const std::string b = "";
    WriteFile(*this / "in/a.txt", a);
    WriteFile(*this / "in/.profile", b);

    const auto result = Cli({"encrypt", "--self", "--out-dir", "out", "in/a.txt", "in/.profile"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The extension gives way to .AN, but a leading dot starts no extension: a.txt becomes a.AN
    // while .profile keeps its whole name.
    EXPECT_EQ(Listing("out"), (std::vector<std::string>{".profile.AN", "a.AN"}));
    // The data keeps its length, with no padding or trailer: 100,000 bytes in give the header plus
    // 100,000 bytes out.
    EXPECT_EQ(ReadFile(*this / "out/a.AN").size(), files::kHeaderSize + a.size());
    EXPECT_EQ(StoredName(*this / "out/a.AN", CodeOf(kOwnerPassword)), "a.txt");
    EXPECT_EQ(StoredName(*this / "out/.profile.AN", CodeOf(kOwnerPassword)), ".profile");
    // The inputs are never deleted.
    EXPECT_EQ(ReadFile(*this / "in/a.txt"), a);
    EXPECT_TRUE(Exists("in/.profile"));

    const auto restored = Restore({"--out-dir", "r", "out/a.AN", "out/.profile.AN"});
    EXPECT_EQ(restored.exit_code, 0) << restored.err;
    EXPECT_EQ(restored.err, "");
    EXPECT_EQ(ReadFile(*this / "r/a.txt"), a);
    EXPECT_EQ(ReadFile(*this / "r/.profile"), b);
    EXPECT_TRUE(Exists("out/a.AN"));
}

TEST_F(CliEncrypt, JapaneseNamesGoInAsCp932WhereExactAndComeBackUnderTheirNames) {
    WriteFile(*this / "in/報告書.txt", "report");
    WriteFile(*this / "in/予定表.xls", "plan");  // 予 and 表 end in 0x5C in CP932
    const auto result =
        Cli({"encrypt", "--self", "--out-dir", "out", "in/報告書.txt", "in/予定表.xls"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(StoredName(*this / "out/報告書.AN", CodeOf(kOwnerPassword)),
              "\x95\xF1\x8D\x90\x8F\x91.txt");
    // A name whose CP932 form would contain 0x5C, the ASCII backslash, is stored in UTF-8 instead,
    // unlike the name checked just above.
    EXPECT_EQ(StoredName(*this / "out/予定表.AN", CodeOf(kOwnerPassword)), "予定表.xls");

    const auto restored = Restore({"--out-dir", "r", "out/報告書.AN", "out/予定表.AN"});
    EXPECT_EQ(restored.exit_code, 0) << restored.err;
    // Expected in UTF-8 byte order: 予 starts with E4 and 報 with E5.
    EXPECT_EQ(Listing("r"), (std::vector<std::string>{"予定表.xls", "報告書.txt"}));
    EXPECT_EQ(ReadFile(*this / "r/報告書.txt"), "report");
}

TEST_F(CliEncrypt, EncryptsForARecipientsCodeIntoTheCurrentDirectory) {
    WriteFile(*this / "in/note", "for the other person");
    // Without --out-dir the result lands in the directory the command runs in, here the fixture's
    // own.
    const auto result = Cli({"encrypt", "--to", CodeOf(kOtherPassword), "in/note"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    ASSERT_TRUE(Exists("note.AN"));
    EXPECT_EQ(StoredName(*this / "note.AN", CodeOf(kOtherPassword)), "note");

    // The owner cannot restore it; the recipient can.
    const auto refused = Restore({"--out-dir", "r", "note.AN"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, CliSays(files::kCannotRestoreWithPassword));
    // Restoring needs the registered code and the typed password to belong together, so both
    // change to the recipient's before the second attempt.
    SetOwner(CodeOf(kOtherPassword));
    EXPECT_EQ(Restore({"--out-dir", "r", "note.AN"}, kOtherPassword).exit_code, 0);
    EXPECT_EQ(ReadFile(*this / "r/note"), "for the other person");
}

TEST_F(CliEncrypt, ATakenOutputNameGivesAnAngofileNameAndItsNotice) {
    WriteFile(*this / "in/a.txt", "new");
    WriteFile(*this / "out/a.AN", "taken");
    const auto result = Cli({"encrypt", "--self", "--out-dir", "out", "in/a.txt"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // A taken name is no failure: the run exits with 0, yet the error stream carries this notice.
    // The header still stores a.txt, so the substitute name loses nothing.
    EXPECT_EQ(result.err, CliSays(files::FormatMessage(files::kOutputNameTaken,
                                                       {"out/a.AN", "out/ANGOFILE.1"})));
    EXPECT_EQ(ReadFile(*this / "out/a.AN"), "taken");
    EXPECT_EQ(StoredName(*this / "out/ANGOFILE.1", CodeOf(kOwnerPassword)), "a.txt");
}

// A refused file is skipped with its message; the others are still encrypted.
TEST_F(CliEncrypt, RefusedFilesAreSkippedWithTheirMessageAndExitOne) {
    WriteFile(*this / "in/good.txt", "good");
    WriteFile(*this / "in/old.txt", "old");
    // Produces in/old.AN, the already encrypted input that the first case below must refuse.
    ASSERT_EQ(Cli({"encrypt", "--self", "--out-dir", "in", "in/old.txt"}).exit_code, 0);
    std::filesystem::create_directory(dir().path() / "in/folder");
    // 250 bytes fit the usual 255-byte limit for a file name, and so would the same name with .AN
    // added. The file can therefore be created, and the refusal comes from the command, whose
    // message gives the name without its folder.
    const std::string long_name = "in/" + std::string(250, 'n');
    WriteFile(*this / long_name, "x");

    struct Case {
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"in/old.AN", files::FormatMessage(files::kEncryptionCancelled, {"in/old.AN"})},
        {"in/missing.txt", "in/missing.txt: No such file or directory"},
        {"in/folder", files::FormatMessage(files::kNotRegularFile, {"in/folder"})},
        {"/dev/null", files::FormatMessage(files::kNotRegularFile, {"/dev/null"})},
        {long_name, files::FormatMessage(files::kNameCannotBeStored, {std::string(250, 'n')})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Each pass needs an empty folder: a good.AN left by the pass before would push the next
        // one to an ANGOFILE name and add a notice to the expected error text.
        std::filesystem::remove_all(dir().path() / "out");
        std::filesystem::create_directory(dir().path() / "out");
        // The refused input comes first, so good.AN can appear only if the run goes on after the
        // refusal.
        const auto result = Cli({"encrypt", "--self", "--out-dir", "out", c.input, "in/good.txt"});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, CliSays(c.message));
        EXPECT_EQ(Listing("out"), std::vector<std::string>{"good.AN"});
    }
    EXPECT_TRUE(Exists("in/old.AN"));
}

TEST_F(CliEncrypt, CodesThatCannotBeUsedWriteNothing) {
    WriteFile(*this / "in/a.txt", "a");
    // An empty code, one outside ASCII and one holding a control character.
    for (const std::string code : {"", "日本", "tab\there"}) {
        SCOPED_TRACE(code);
        const auto result = Cli({"encrypt", "--to", code, "--out-dir", "out", "in/a.txt"});
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.err, CliSays(files::FormatMessage(files::kUnusableCode, {code})));
    }
    // An empty code in the settings counts as none registered. The command line is valid this
    // time, so the status is 1, not 2.
    SetOwner("");
    const auto no_owner = Cli({"encrypt", "--self", "--out-dir", "out", "in/a.txt"});
    EXPECT_EQ(no_owner.exit_code, 1);
    EXPECT_EQ(no_owner.err, CliSays(files::kNoOwnerCode));
    // Nothing empties the folder between runs, so this one check covers the three refused codes as
    // well.
    EXPECT_TRUE(Listing("out").empty());
}

TEST_F(CliEncrypt, UsageErrorsExitWithTwoAndWriteNothing) {
    WriteFile(*this / "in/a.txt", "a");
    // In order: no input, no recipient, two recipients, both ways of compressing, an archive name
    // with the wrong extension, with a folder, with nothing before its extension, an option
    // without its value, an empty folder name, and an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {"--self"},
        {"in/a.txt"},
        {"--self", "--to", "ABC", "in/a.txt"},
        {"--self", "--compress", "--compress-all", "ALL.LZH", "in/a.txt"},
        {"--self", "--compress-all", "ALL.ZIP", "in/a.txt"},
        {"--self", "--compress-all", "out/ALL.LZH", "in/a.txt"},
        {"--self", "--compress-all", ".LZH", "in/a.txt"},
        {"--self", "--compress-all"},
        {"--self", "--out-dir", "", "in/a.txt"},
        {"--self", "--verbose", "in/a.txt"},
    };
    // Taken by value, because the command name is inserted into each list and the table is const.
    for (std::vector<std::string> args : cases) {
        args.insert(args.begin(), "encrypt");
        const auto result = Cli(args);
        EXPECT_EQ(result.exit_code, 2) << ::testing::PrintToString(args);
        EXPECT_NE(result.err.find("vembra-cli: encrypt:"), std::string::npos) << result.err;
    }
    // The settings' lock file is the fixture's, from registering the owner.
    EXPECT_EQ(Listing("."),
              (std::vector<std::string>{"in", "out", "r", "vembra.ini", "vembra.ini.lock"}));
    EXPECT_TRUE(Listing("out").empty());
}

TEST_F(CliEncrypt, AMissingOutputDirectoryIsAnError) {
    WriteFile(*this / "in/a.txt", "a");
    // The folder is not created on demand, and its absence counts as a failure of the run, not a
    // usage error.
    const auto result = Cli({"encrypt", "--self", "--out-dir", "nowhere", "in/a.txt"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "vembra-cli: nowhere: No such file or directory\n");
}

TEST_F(CliEncrypt, AFailedWriteStopsTheCommandAndLeavesNoPartialFile) {
    WriteFile(*this / "in/big", RandomBytes(64 * 1024, 2));
    WriteFile(*this / "in/small", "small");
    // Set after the inputs are written, since the limit binds this process too and the 64 KiB
    // input would exceed it.
    const testing::FileSizeLimit limit(16 * 1024);  // bytes; inherited by vembra-cli
    const auto result = Cli({"encrypt", "--self", "--out-dir", "out", "in/big", "in/small"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, CliSays(files::kWriteFailed));
    // in/small would fit under the limit, so an empty folder shows that a failed write ends the
    // run, where a refused file is merely skipped.
    EXPECT_TRUE(Listing("out").empty());
}

}  // namespace
}  // namespace morvik

namespace morvik {
namespace {

// A settings file that cannot be read says nothing about the owner's code: the commands that
// need it say so, rather than that no code is registered.
TEST_F(CliEncrypt, AnUnreadableSettingsFileIsReportedAsSuch) {
    testing::WriteFile(*this / "in/a.txt", "a");
    std::filesystem::remove(dir().path() / "vembra.ini");
    // A directory in the file's place makes reading fail even for root, whom permission bits would
    // not stop.
    std::filesystem::create_directory(dir().path() / "vembra.ini");
    const std::string prefix = "vembra-cli: " + (dir().path() / "vembra.ini").string() + ": ";
    for (const auto& args :
         {std::vector<std::string>{"encrypt", "--self", "--out-dir", "out", "in/a.txt"},
          std::vector<std::string>{"restore", "--out-dir", "out", "in/a.AN"}}) {
        SCOPED_TRACE(args[0]);
        const auto result = Cli(args, "password\n");
        EXPECT_EQ(result.exit_code, 1);
        // in/a.AN does not exist, so this prefix also shows that restore reports the settings
        // before it complains about its input.
        EXPECT_TRUE(result.err.starts_with(prefix)) << result.err;
        EXPECT_EQ(result.err.find(files::kNoOwnerCode), std::string::npos) << result.err;
        EXPECT_TRUE(Listing("out").empty());
    }
}

// The code is handed around, so an encrypted file must be no easier to read than its source:
// outputs get the source's permission bits narrowed by the umask, as cp and gzip give them,
// through packing and extraction too. The tests run under umask 022.
TEST_F(CliEncrypt, OutputsKeepTheirSourcesPermissions) {
    // A failed stat leaves the structure zeroed and yields mode 0, which matches none of the
    // expected modes. The mask drops the file type and keeps the permission and special bits.
    auto mode_of = [this](const std::string& name) {
        struct stat st {};
        EXPECT_EQ(::stat((*this / name).c_str(), &st), 0) << name;
        return st.st_mode & 07777;
    };
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}, mode_t{0666}}) {
        SCOPED_TRACE(mode);
        for (const char* folder : {"out", "r", "packed", "extracted"}) {
            std::filesystem::remove_all(*this / folder);
            std::filesystem::create_directory(*this / folder);
        }
        WriteFile(*this / "in/secret.txt", "only for me");
        // chmod is not subject to the umask, so 0666 is really set here; creating the file with
        // that mode would give 0644.
        ASSERT_EQ(::chmod((*this / "in/secret.txt").c_str(), mode), 0);
        // Of the four modes only 0666 changes, to 0644; the others hold no write bit for group or
        // others.
        const mode_t expected = mode & ~mode_t{022};

        ASSERT_EQ(Cli({"encrypt", "--self", "--out-dir", "out", "in/secret.txt"}).exit_code, 0);
        EXPECT_EQ(mode_of("out/secret.AN"), expected);
        ASSERT_EQ(Restore({"--out-dir", "r", "out/secret.AN"}).exit_code, 0);
        EXPECT_EQ(mode_of("r/secret.txt"), expected);

        ASSERT_EQ(Cli({"encrypt", "--self", "--compress", "--out-dir", "packed", "in/secret.txt"})
                      .exit_code,
                  0);
        EXPECT_EQ(mode_of("packed/secret.AN"), expected);
        ASSERT_EQ(Restore({"--extract", "--out-dir", "extracted", "packed/secret.AN"}).exit_code,
                  0);
        // Extraction gives no execute bits: a source of 0755 comes back as 0644, while the other
        // modes return as above.
        EXPECT_EQ(mode_of("extracted/secret.txt"), expected & 0666);
    }
}

// One archive for several files may be read by no one whom one of them denies.
TEST_F(CliEncrypt, OneArchiveForAllIsAsPrivateAsItsMostPrivateFile) {
    WriteFile(*this / "in/open.txt", "for everyone");
    WriteFile(*this / "in/secret.txt", "only for me");
    ASSERT_EQ(::chmod((*this / "in/open.txt").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((*this / "in/secret.txt").c_str(), 0600), 0);
    // The open file is named first, so an archive that took its first member's bits would end up
    // 0644. The output is named after the archive, ALL.LZH giving ALL.AN.
    ASSERT_EQ(Cli({"encrypt", "--self", "--compress-all", "ALL.LZH", "--out-dir", "out",
                   "in/open.txt", "in/secret.txt"})
                  .exit_code,
              0);
    struct stat st {};
    ASSERT_EQ(::stat((*this / "out/ALL.AN").c_str(), &st), 0);
    // Only bits that both sources grant remain: 0644 & 0600 = 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace morvik
