/*
 * Tests what happens when a list of files is dropped on the commands, by doing the file work in
 * temporary directories and comparing the files left behind with the messages shown. A test picks
 * a mode and options, writes its inputs, queues the person's answers in the scripted UI and then
 * runs the drop. Results land in cwd, inputs lie in data or other, and extracted members go to
 * work. Answers are taken in order, so they must be queued before the drop, in the order the
 * dialogs come. The earlier tests follow a batch from file to file; the later ones check that a
 * refusal or failure midway still leaves a copy of the content.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "commands_fixture.h"
#include "files/messages.h"
#include "files/output_name.h"
#include "support/file_size_limit.h"

namespace morvik::files {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::WriteFile;

using Strings = std::vector<std::string>;

// Starts from settings under which no input is deleted, so a test that wants deletion has to ask
// for it. As the tests below show, setting 0 keeps a file, 1 deletes it without a question and 2
// asks first.
class DropBatch : public morvik::testing::CommandsTest {
  protected:
    DropBatch() {
        options_.delete_original = DeleteRuleFromSetting(0);
        options_.delete_encrypted = DeleteRuleFromSetting(0);
    }
    // The flags are tried in this order and the first true one wins; with none set the mode is
    // kNone.
    void Mode(bool encrypt, bool simple, bool restore) {
        mode_ = encrypt   ? DropMode::kEncrypt
                : simple  ? DropMode::kSimpleEncrypt
                : restore ? DropMode::kRestore
                          : DropMode::kNone;
    }
    // Writes the named files into data and returns their full paths in the order given, which is
    // the order the batch works in. The content carries the file's name, so a test can tell from a
    // decrypted result or an archive which input went in.
    Strings Files(std::initializer_list<const char*> names) {
        Strings paths;
        for (const char* name : names) {
            WriteFile(Data(name), std::string("content of ") + name);
            paths.push_back(Data(name));
        }
        return paths;
    }
};

// The check is on the raw event list, so even a status text would fail it.
TEST_F(DropBatch, WithNoModeSelectedNothingHappens) {
    Mode(false, false, false);
    Drop(Files({"a"}));
    EXPECT_TRUE(ui_.events.empty());
    EXPECT_EQ(Entries(Cwd()), Strings{});
}

// The commands are still built with kOwner here, so the notice depends on the emptied profile
// entry. Two files give a single notice and no status text: the job ends before it reaches the
// first file.
TEST_F(DropBatch, SimpleJobWithoutAnOwnerCodeOnlyTellsSo) {
    Mode(false, true, false);
    ASSERT_TRUE(profile_.Write(settings::kOwnerCode, "").ok);
    Drop(Files({"a", "b"}));
    EXPECT_EQ(ui_.Shown(), (Strings{"notice: 公開鍵コードが登録されていません。"}));
    EXPECT_EQ(Entries(Data()), (Strings{"a", "b"}));
}

// The extension is replaced by .AN, or .AN is appended when there is none: a.txt gives a.AN and
// noext gives noext.AN. With setting 1 both originals go without a question, hence the empty
// message list.
TEST_F(DropBatch, SimpleJobEncryptsEveryFileIntoTheCurrentDirectory) {
    Mode(false, true, false);
    options_.delete_original = DeleteRuleFromSetting(1);
    Drop(Files({"a.txt", "noext"}));
    EXPECT_EQ(Entries(Cwd()), (Strings{"a.AN", "noext.AN"}));
    EXPECT_EQ(Decrypt(Cwd("noext.AN")).second, "content of noext");
    EXPECT_EQ(Entries(Data()), Strings{});
    EXPECT_EQ(Messages(), Strings{});
    // One file after the other, in the order dropped; the status pane is cleared at the end.
    EXPECT_EQ(Statuses(), (Strings{"status: " + Data("a.txt") + "を処理中...",
                                   "status: " + Data("noext") + "を処理中...", "status: "}));
}

TEST_F(DropBatch, RecipientCancelOnTheThirdFileLeavesTheRest) {
    Mode(true, false, false);
    options_.delete_original = DeleteRuleFromSetting(1);
    // One answer per dialog: the first types a code, the second presses OK without typing
    // (nullopt), the third cancels. The second file must therefore decrypt with the code typed for
    // the first.
    ui_.recipients = {{DialogResult::kOk, "Friend"},
                      {DialogResult::kOk, std::nullopt},
                      {DialogResult::kCancel, std::nullopt}};
    Drop(Files({"1.txt", "2.txt", "3.txt", "4.txt"}));
    EXPECT_EQ(Entries(Cwd()), (Strings{"1.AN", "2.AN"}));
    EXPECT_EQ(Decrypt(Cwd("2.AN"), "Friend").second, "content of 2.txt");
    // Files 1 and 2 are encrypted and still here although the delete rule is on: the job that asks
    // for a recipient leaves its originals alone.
    EXPECT_EQ(Entries(Data()), (Strings{"1.txt", "2.txt", "3.txt", "4.txt"}));
    // The same dialog runs for every file: the code typed for the first is there for the next.
    EXPECT_EQ(Messages(), (Strings{"recipient: 1.txt |  -> ok", "recipient: 2.txt | Friend -> ok",
                                   "recipient: 3.txt | Friend -> cancel"}));
    // The search runs from the end for the last status shown. It is that of 2.txt, so the third
    // file's dialog comes before any status of its own, and a cancel leaves the old text standing
    // where a finished batch would clear it.
    const Strings shown = ui_.Shown();
    const auto last_status = std::find_if(shown.rbegin(), shown.rend(), [](const auto& event) {
        return event.starts_with("status: ");
    });
    ASSERT_NE(last_status, shown.rend());
    EXPECT_EQ(*last_status, "status: " + Data("2.txt") + "を処理中...");
}

// The clash arises inside the batch: the first file creates same.AN, and the second, from another
// directory, would get the same output name. It must take ANGOFILE.1 and leave the first result
// untouched.
TEST_F(DropBatch, TwoFilesOfTheSameNameGetAnAngofileName) {
    Mode(false, true, false);
    WriteFile(Other("same.txt"), "second");
    Strings paths = Files({"same.txt"});
    paths.push_back(Other("same.txt"));
    Drop(paths);
    EXPECT_EQ(Entries(Cwd()), (Strings{"ANGOFILE.1", "same.AN"}));
    EXPECT_EQ(Decrypt(Cwd("ANGOFILE.1")).second, "second");
    EXPECT_EQ(Messages(), (Strings{"notice: \"" + Cwd("same.AN") +
                                   "\"は既に存在します。\n暗号化ファイルはファイル名\"" +
                                   Cwd("ANGOFILE.1") + "\"で\n作成されます。"}));
}

// The encrypted file is refused on its own; the plain file in the same batch still goes through.
TEST_F(DropBatch, AnEncryptedFileIsSkippedWithItsNotice) {
    Mode(false, true, false);
    Strings paths = Files({"a"});
    MakeEncrypted(Data("b.AN"), kOwner, "b", "x");
    paths.push_back(Data("b.AN"));
    Drop(paths);
    EXPECT_EQ(Entries(Cwd()), Strings{"a.AN"});
    EXPECT_EQ(Messages(),
              (Strings{"notice: " + Data("b.AN") + "の暗号化はキャンセルされました。"}));
}

TEST_F(DropBatch, ArchiveEachFileAsksBeforeAddingToAnExistingArchive) {
    Mode(false, true, false);
    options_.lha_compress = true;
    options_.lha_mode = LhaModeFromSetting(0);
    // The length is given because the text starts with two zero bytes: built from the bare
    // literal, the string would be empty. 2 zero bytes, 5 of -lh0- and 7 of "earlier" make 14.
    WriteFile(Cwd("b.LZH"), std::string("\0\0-lh0-earlier", 14));
    // One answer is enough, since b.txt is the one input whose archive name is already taken in
    // cwd.
    ui_.questions = {false};
    Drop(Files({"a.txt", "b.txt", "noext"}));
    // The No costs only b.txt its turn: its archive stays as it was, and noext after it is still
    // packed. The archives made for a.txt and noext are gone again, but live on as the names
    // stored in the encrypted files.
    EXPECT_EQ(Entries(Cwd()), (Strings{"a.AN", "b.LZH", "noext.AN"}));
    EXPECT_EQ(Decrypt(Cwd("a.AN")).first, "a.LZH");
    EXPECT_EQ(Decrypt(Cwd("noext.AN")).first, "noext.LZH");
    EXPECT_EQ(Messages(),
              (Strings{"question: 既存の'b.LZH'に追加しますか？ -> no",
                       "notice: " + Data("b.txt") + "の暗号化はキャンセルされました。"}));
    EXPECT_EQ(archiver_.calls, (Strings{"add " + Cwd("a.LZH") + " " + Data("a.txt"),
                                        "add " + Cwd("noext.LZH") + " " + Data("noext")}));
}

// A drop asks about the existing archive before anything else: a No spares the person the
// recipient dialog.
TEST_F(DropBatch, ArchiveEachAsksAboutAnExistingArchiveBeforeTheRecipientCode) {
    Mode(true, false, false);
    options_.lha_compress = true;
    options_.lha_mode = LhaMode::kArchiveEach;
    WriteFile(Cwd("b.LZH"), std::string("\0\0-lh0-earlier", 14));
    ui_.questions = {false};
    Drop(Files({"b.txt"}));
    // A recipient dialog would appear in this list as an event of its own, so the exact match also
    // proves that none was opened.
    EXPECT_EQ(Messages(),
              (Strings{"question: 既存の'b.LZH'に追加しますか？ -> no",
                       "notice: " + Data("b.txt") + "の暗号化はキャンセルされました。"}));
    EXPECT_TRUE(archiver_.calls.empty());
    EXPECT_EQ(Entries(Cwd()), Strings{"b.LZH"});
}

// Yes to adding to an existing archive: the archive, with its earlier member and the added
// file, is encrypted and then removed like any archive the drop made.
TEST_F(DropBatch, ArchiveEachFileYesEncryptsTheExtendedArchiveAndRemovesIt) {
    Mode(false, true, false);
    options_.lha_compress = true;
    options_.lha_mode = LhaMode::kArchiveEach;
    WriteFile(Cwd("b.LZH"), std::string("\0\0-lh0-earlier", 14));
    ui_.questions = {true};
    Drop(Files({"b.txt"}));
    EXPECT_EQ(Entries(Cwd()), Strings{"b.AN"});
    // The stored name is the archive's, not b.txt, so a restore yields the archive with both the
    // earlier and the new content.
    const auto [name, content] = Decrypt(Cwd("b.AN"));
    EXPECT_EQ(name, "b.LZH");
    EXPECT_NE(content.find("earlier"), std::string::npos);
    EXPECT_NE(content.find("content of b.txt"), std::string::npos);
    EXPECT_EQ(Entries(Data()), Strings{"b.txt"});
}

// An input that is already an LHA archive is not packed again. The notice cancels the compression
// alone: the file is encrypted as it is, under its own name, and the output is in.AN.
TEST_F(DropBatch, ArchiveEachFileEncryptsAnLhaArchiveWithoutCompressingIt) {
    Mode(true, false, false);
    options_.lha_compress = true;
    options_.lha_mode = LhaModeFromSetting(0);
    WriteFile(Data("in.LZH"), std::string("\0\0-lh5-x", 8));
    ui_.recipients = {{DialogResult::kOk, "Friend"}};
    Drop({Data("in.LZH")});
    EXPECT_EQ(Messages(),
              (Strings{"recipient: " + Data("in.LZH") + " |  -> ok",
                       "notice: " + Data("in.LZH") + "の圧縮はキャンセルされました。"}));
    EXPECT_EQ(Decrypt(Cwd("in.AN"), "Friend").first, "in.LZH");
    EXPECT_TRUE(Exists(Data("in.LZH")));
}

TEST_F(DropBatch, OneArchiveForAllPacksEveryFileThenEncryptsAndRemovesIt) {
    Mode(true, false, false);
    options_.lha_compress = true;
    options_.lha_mode = LhaModeFromSetting(1);
    options_.delete_original = DeleteRuleFromSetting(1);  // the recipient job never deletes
    ui_.archive_names = {{DialogResult::kOk, "ALL.LZH"}};
    ui_.recipients = {{DialogResult::kOk, "Friend"}};
    Drop(Files({"a", "b"}));
    EXPECT_EQ(ui_.archive_dialog_directory, Cwd());  // the name is asked where the archive goes
    EXPECT_EQ(Entries(Cwd()), Strings{"ALL.AN"});
    // The archive is encrypted for the recipient's code, not the owner's, so the code has to be
    // passed here.
    const auto [name, content] = Decrypt(Cwd("ALL.AN"), "Friend");
    EXPECT_EQ(name, "ALL.LZH");
    EXPECT_NE(content.find("content of b"), std::string::npos);
    EXPECT_EQ(Entries(Data()), (Strings{"a", "b"}));
    // The code is asked for the archive, by its name, before anything is packed.
    EXPECT_EQ(Messages(), (Strings{"archive name -> ok", "recipient: ALL.LZH |  -> ok"}));
    EXPECT_EQ(Statuses(), (Strings{"status: " + Data("a") + "を圧縮中...",
                                   "status: " + Data("b") + "を圧縮中...",
                                   "status: ALL.LZHを処理中...", "status: "}));
    EXPECT_EQ(archiver_.calls, (Strings{"add " + Cwd("ALL.LZH") + " " + Data("a"),
                                        "add " + Cwd("ALL.LZH") + " " + Data("b")}));
}

TEST_F(DropBatch, OneArchiveForAllAddsToAnExistingArchiveOnlyWhenAsked) {
    Mode(false, true, false);
    options_.lha_compress = true;
    WriteFile(Cwd("ALL.LZH"), std::string("\0\0-lh0-earlier", 14));
    // Two drops follow, so two dialog answers and two question answers are queued. The first drop
    // takes the name and No, the second the same name and Yes.
    ui_.archive_names = {{DialogResult::kOk, "ALL.LZH"}, {DialogResult::kOk, "ALL.LZH"}};
    ui_.questions = {false, true};
    Drop(Files({"a"}));
    // After the No the archive is still there and nothing was encrypted. The input is kept too, so
    // the second drop can use it again.
    EXPECT_EQ(Entries(Cwd()), Strings{"ALL.LZH"});
    Drop({Data("a")});
    EXPECT_EQ(Entries(Cwd()), Strings{"ALL.AN"});
    EXPECT_NE(Decrypt(Cwd("ALL.AN")).second.find("earlier"), std::string::npos);
    EXPECT_EQ(Messages(),
              (Strings{"archive name -> ok",
                       "question: 既存の'ALL.LZH'に追加されます。\n処理を続けますか？ -> no",
                       "archive name -> ok",
                       "question: 既存の'ALL.LZH'に追加されます。\n処理を続けますか？ -> yes"}));
}

// One way a packing job can be broken off. delete_rule is the number given to
// DeleteRuleFromSetting; archive_stays is the expected outcome, true when the archive was there
// before or when originals deleted during packing now exist only inside it.
struct StopCase {
    const char* name;
    bool archive_existed;
    int delete_rule;
    bool archive_stays;
};

class OneArchiveStop : public DropBatch, public ::testing::WithParamInterface<StopCase> {};

TEST_P(OneArchiveStop, AnLhaArchiveAmongTheFilesStopsTheWork) {
    Mode(false, true, false);
    options_.lha_compress = true;
    options_.delete_original = DeleteRuleFromSetting(GetParam().delete_rule);
    if (GetParam().archive_existed) {
        WriteFile(Cwd("ALL.LZH"), std::string("\0\0-lh0-earlier", 14));
        ui_.questions.push_back(true);
    }
    ui_.archive_names = {{DialogResult::kOk, "ALL.LZH"}};
    Strings paths = Files({"a", "b"});
    WriteFile(Data("c.lzh"), std::string("\0\0-lh5-", 7));
    // The archive comes last on purpose: a and b are packed, and under rule 1 deleted, before the
    // job meets the file that stops it.
    paths.push_back(Data("c.lzh"));
    Drop(paths);
    // Two adds were made, so the inputs are not all examined before packing starts; the stop comes
    // when c.lzh has its turn.
    EXPECT_EQ(archiver_.calls.size(), 2u);
    EXPECT_EQ(Messages().back(),
              "notice: 指定ファイル中に "
              "LHAファイルまたは暗号化ファイルが見つかったため、作業を中止します。");
    // A fresh archive is removed if the originals are still in place. With rule 1 they are gone,
    // and removing it would destroy the last copy of a and b.
    EXPECT_EQ(Exists(Cwd("ALL.LZH")), GetParam().archive_stays);
    EXPECT_FALSE(Exists(Cwd("ALL.AN")));
    EXPECT_EQ(Exists(Data("a")), GetParam().delete_rule != 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneArchiveStop,
                         ::testing::Values(StopCase{"NewArchiveGoes", false, 0, false},
                                           StopCase{"ExistingArchiveStays", true, 0, true},
                                           StopCase{"DeletedOriginalsKeepIt", false, 1, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// With setting 2 the person is asked about one file at a time. The No for b only keeps the
// original: b is in the archive all the same, and the job goes on to encrypt it.
TEST_F(DropBatch, SimpleOneArchiveDeletesEachFileRightAfterAddingIt) {
    Mode(false, true, false);
    options_.lha_compress = true;
    options_.delete_original = DeleteRuleFromSetting(2);
    ui_.archive_names = {{DialogResult::kOk, "ALL.LZH"}};
    ui_.questions = {true, false};
    Drop(Files({"a", "b"}));
    EXPECT_EQ(Messages(),
              (Strings{"archive name -> ok", "question: " + Data("a") + "を削除しますか？ -> yes",
                       "question: " + Data("b") + "を削除しますか？ -> no"}));
    EXPECT_EQ(Entries(Data()), Strings{"b"});
    EXPECT_EQ(Entries(Cwd()), Strings{"ALL.AN"});
    // Each file meets the rule right after it went in, before the archive is encrypted.
    const Strings shown = ui_.Shown();
    // Positions in the event list stand for time. The expected order is: question about a, packing
    // of b, question about b, encryption of the archive.
    const auto question_b =
        std::find(shown.begin(), shown.end(), "question: " + Data("b") + "を削除しますか？ -> no");
    const auto packing_b =
        std::find(shown.begin(), shown.end(), "status: " + Data("b") + "を圧縮中...");
    const auto encrypting = std::find(shown.begin(), shown.end(), "status: ALL.LZHを処理中...");
    EXPECT_LT(
        std::find(shown.begin(), shown.end(), "question: " + Data("a") + "を削除しますか？ -> yes"),
        packing_b);
    EXPECT_LT(question_b, encrypting);
    // find returns end() for a missing event, and the comparison above would then hold for any
    // question found. This check makes sure the encryption status was really shown.
    EXPECT_NE(encrypting, shown.end());
}

TEST_F(DropBatch, CancelInTheArchiveNameDialogEndsTheJob) {
    Mode(false, true, false);
    options_.lha_compress = true;
    ui_.archive_names = {{DialogResult::kCancel, ""}};
    Drop(Files({"a"}));
    EXPECT_EQ(Entries(Cwd()), Strings{});
    EXPECT_TRUE(archiver_.calls.empty());
}

// Uses the batch fixture in restore mode; the rules that keep files still apply unless a test
// changes them.
class RestoreDrop : public DropBatch {
  protected:
    RestoreDrop() { Mode(false, false, true); }
};

TEST_F(RestoreDrop, RestoresEveryFileIntoTheCurrentDirectoryAndGoesOnAfterRefusals) {
    // Two encrypted files store the same name, so the second restore would overwrite the first. It
    // must be refused, and 2.AN must survive the delete rule because its content was never written
    // out.
    MakeEncrypted(Other("1.AN"), kOwner, "same.txt", "first");
    MakeEncrypted(Other("2.AN"), kOwner, "same.txt", "second");
    WriteFile(Other("plain.AN"), "not encrypted at all");
    MakeEncrypted(Other("3.AN"), kOwner, "three.txt", "third");
    options_.delete_encrypted = DeleteRuleFromSetting(1);
    Drop({Other("1.AN"), Other("2.AN"), Other("plain.AN"), Other("3.AN")});
    EXPECT_EQ(Entries(Cwd()), (Strings{"same.txt", "three.txt"}));
    EXPECT_EQ(ReadFile(Cwd("same.txt")), "first");
    EXPECT_EQ(Entries(Other()), (Strings{"2.AN", "plain.AN"}));  // skipped ones are never deleted
    // The file that is not encrypted gets the same notice as a wrong password, and 3.AN after it
    // is still restored.
    EXPECT_EQ(Messages(), (Strings{"notice: "
                                   "復元するファイルと同名のファイルが存在します。\n\"same."
                                   "txt\"の復元はキャンセルされます。",
                                   "notice: 指定されたパスワードで復元することができません。"}));
    EXPECT_EQ(ui_.Shown().front(), "status: " + Other("1.AN") + "を処理中...");
    EXPECT_EQ(ui_.Shown().back(), "status: ");
}

TEST_F(RestoreDrop, ExtractsRestoredArchivesIntoTheLabelDirectory) {
    MakeEncrypted(Other("a.AN"), kOwner, "A.LZH", std::string("\0\0-lh5-a", 8));
    MakeEncrypted(Other("b.AN"), kOwner, "b.txt", "text");
    options_.lha_extract = true;
    Drop({Other("a.AN"), Other("b.AN")});
    // The archive is restored into cwd first and extracted from there into work. Once that
    // succeeds it is removed, which leaves only b.txt, not an archive, in cwd.
    EXPECT_EQ(archiver_.calls, (Strings{"extract " + Cwd("A.LZH") + " " + Work()}));
    EXPECT_EQ(Entries(Cwd()), Strings{"b.txt"});
    EXPECT_EQ(Entries(Work()), Strings{"extracted-from-A.LZH"});
    EXPECT_NE(std::find(ui_.events.begin(), ui_.events.end(), "status: A.LZHを解凍中..."),
              ui_.events.end());
}

TEST_F(RestoreDrop, AFailedExtractionIsReportedAndTheBatchGoesOn) {
    MakeEncrypted(Other("a.AN"), kOwner, "A.LZH", std::string("\0\0-lh5-a", 8));
    MakeEncrypted(Other("b.AN"), kOwner, "b.txt", "text");
    options_.lha_extract = true;
    archiver_.fail_extract = true;
    Drop({Other("a.AN"), Other("b.AN")});
    // The archiver's own error text follows on the second line of the message. The archive stays
    // in cwd, since its members were not extracted, and b.AN is restored after it.
    EXPECT_EQ(Messages(), (Strings{"stop: A.LZHの解凍に失敗しました。\nCRC error"}));
    EXPECT_EQ(Entries(Cwd()), (Strings{"A.LZH", "b.txt"}));
}

}  // namespace
}  // namespace morvik::files

namespace morvik::files {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::WriteFile;
using Strings = std::vector<std::string>;

// Sets up the risky combination: originals are packed and then deleted without a question, so for
// a while the archive may hold the only copy. Tests choose the packing mode themselves, and some
// change the delete rule.
class DropDataLoss : public morvik::testing::CommandsTest {
  protected:
    DropDataLoss() {
        mode_ = DropMode::kSimpleEncrypt;
        options_.lha_compress = true;
        options_.delete_original = DeleteRule::kDelete;
    }
};

// The archive's name must fit the header before the file is packed and the delete rule runs:
// otherwise the original is deleted, the archive refused and then removed, and nothing is left.
TEST_F(DropDataLoss, ArchiveEachChecksTheStoredNameBeforePackingOrDeleting) {
    options_.lha_mode = LhaMode::kArchiveEach;
    // With .LZH added the name has 249 characters, still below the 255 bytes common file systems
    // allow, so it is the stored name that is refused and not the file name.
    const std::string long_name(245, 'n');
    WriteFile(Data(long_name), "the only copy");
    Drop({Data(long_name)});
    // The refusal has to come before the packing: the original is intact, the archiver was not
    // called, and there is no archive to clean up.
    EXPECT_EQ(ReadFile(Data(long_name)), "the only copy");
    EXPECT_TRUE(archiver_.calls.empty());
    EXPECT_EQ(Entries(Cwd()), Strings{});
    EXPECT_EQ(Messages(),
              Strings{"notice: " + FormatMessage(kNameCannotBeStored, {long_name + ".LZH"})});
}

// An archive whose encryption did not complete stays when it holds a deleted original.
TEST_F(DropDataLoss, ArchiveEachKeepsAnArchiveThatHoldsADeletedOriginal) {
    options_.lha_mode = LhaMode::kArchiveEach;
    WriteFile(Data("a.txt"), "the only copy");
    WriteFile(Cwd("a.AN"), "something");  // every ANGOFILE name taken: the step refuses
    for (int i = 1; i <= kMaxAlternativeOutputNames; ++i) {
        WriteFile(Cwd("ANGOFILE." + std::to_string(i)), "");
    }
    Drop({Data("a.txt")});
    // The refusal comes after packing and deletion, so a.LZH now holds the only copy. Removing it
    // as an ordinary temporary archive would lose the content.
    EXPECT_FALSE(Exists(Data("a.txt")));
    ASSERT_TRUE(Exists(Cwd("a.LZH")));
    EXPECT_NE(ReadFile(Cwd("a.LZH")).find("the only copy"), std::string::npos);
}

// A failed write ends the program before any clean-up: the archive stays, whatever it holds.
TEST_F(DropDataLoss, ArchiveEachKeepsTheArchiveWhenItsEncryptedFileCannotBeWritten) {
    options_.lha_mode = LhaMode::kArchiveEach;
    // The original is kept here, so the archive is not saved by the rule about deleted originals;
    // it stays because the program quits before the clean-up.
    options_.delete_original = DeleteRule::kKeep;
    WriteFile(Data("big.txt"), std::string(300000, 'b'));
    {
        // The stand-in archive fits under the limit; its encrypted copy, 256 bytes longer, not.
        const std::size_t archive_size = 7 + Data("big.txt").size() + 1 + 300000;
        // With a path of 40 bytes the archive has 7 + 40 + 1 + 300000 = 300048 bytes and the limit
        // is 300148. The encrypted copy would need 300304, so its write fails near the end. The
        // block keeps the limit object alive for the drop alone.
        const morvik::testing::FileSizeLimit limit(archive_size + 100);
        files::FileCommands({ui_, archiver_, profile_, kOwner, nullptr, 4096})
            .Drop(mode_, options_, places_, {Data("big.txt")});
    }
    EXPECT_TRUE(ui_.quit_requested);
    // Counted, not just searched for: the failure must be reported once, even though the program
    // is also told to quit.
    EXPECT_EQ(std::ranges::count(ui_.events, "notice: " + std::string(kWriteFailed)), 1);
    EXPECT_EQ(ReadFile(Data("big.txt")), std::string(300000, 'b'));
    // No partly written big.AN may remain beside the archive.
    EXPECT_EQ(Entries(Cwd()), Strings{"big.LZH"});
    EXPECT_NE(ReadFile(Cwd("big.LZH")).find(std::string(300000, 'b')), std::string::npos);
}

// Members are stored under bare names: a second file of the same name would replace the first
// member, and with the delete rule both originals would be gone.
TEST_F(DropDataLoss, OneArchiveRefusesASecondFileOfTheSameBareName) {
    options_.lha_mode = LhaMode::kOneArchive;
    WriteFile(Data("same.txt"), "first");
    WriteFile(Other("same.txt"), "second");
    ui_.archive_names = {{DialogResult::kOk, "ALL.LZH"}};
    Drop({Data("same.txt"), Other("same.txt")});
    // The first file was packed and deleted before the second was refused, so the check on names
    // must not cost the archive its member. The job then carries on and encrypts what it has.
    EXPECT_FALSE(Exists(Data("same.txt")));
    EXPECT_EQ(ReadFile(Other("same.txt")), "second");  // refused and kept
    EXPECT_EQ(
        Messages(),
        (Strings{"archive name -> ok",
                 "notice: " + FormatMessage(kDuplicateMember, {Other("same.txt"), "same.txt"})}));
    ASSERT_EQ(Entries(Cwd()), Strings{"ALL.AN"});
    const std::string archive = Decrypt(Cwd("ALL.AN")).second;
    EXPECT_NE(archive.find("first"), std::string::npos);
    EXPECT_EQ(archive.find("second"), std::string::npos);
}

// An exception from the archiver ends the whole batch, unlike a refusal, which skips one file. A
// single message for two inputs shows that b.txt was not tried, and both originals remain because
// nothing was packed.
TEST_F(DropDataLoss, AFailureOtherThanAFileErrorEndsTheDropWithOneMessage) {
    options_.lha_mode = LhaMode::kArchiveEach;
    WriteFile(Data("a.txt"), "a");
    WriteFile(Data("b.txt"), "b");
    archiver_.throw_on_add = true;
    Drop({Data("a.txt"), Data("b.txt")});
    EXPECT_EQ(Messages(),
              Strings{"notice: " + FormatMessage(kUnexpectedError, {"the archiver broke down"})});
    EXPECT_EQ(Entries(Data()), (Strings{"a.txt", "b.txt"}));
    EXPECT_EQ(Entries(Cwd()), Strings{});
}

// The window fails right after the delete rule removed an original that went into an archive:
// the archive then holds the only copy, and must stay however the command ends.
class WindowFailsUi : public morvik::testing::ScriptedUi {
  public:
    // Set by a question and cleared by the next status text, which throws.
    bool armed = false;
    void SetStatus(std::string_view text) override {
        ScriptedUi::SetStatus(text);
        if (armed) {
            // Disarmed before the throw, so that later status calls, for instance while the
            // command ends, do not throw again.
            armed = false;
            throw std::runtime_error("the window is gone");
        }
    }
    bool Question(std::string_view text) override {
        // In the test below the only question is the one about deleting the original, so the
        // failure hits the first status text after the file has gone.
        armed = true;
        return ScriptedUi::Question(text);
    }
};

// archive is the file in cwd expected to hold the only copy; PrintTo makes a failing case show its
// name in the test output.
struct WindowFailureCase {
    const char* name;
    LhaMode mode;
    std::string archive;
    friend void PrintTo(const WindowFailureCase& c, std::ostream* os) { *os << c.name; }
};

class WindowFailsAfterTheDeleteRule : public DropDataLoss,
                                      public ::testing::WithParamInterface<WindowFailureCase> {};

TEST_P(WindowFailsAfterTheDeleteRule, TheArchiveWithTheOnlyCopyStays) {
    options_.lha_mode = GetParam().mode;
    options_.delete_original = DeleteRule::kAsk;
    WriteFile(Data("a.txt"), "the only copy");
    WindowFailsUi person;
    // The Yes deletes a.txt and arms the failure. The archive name queued next serves the
    // one-archive case.
    person.questions = {true};
    person.archive_names = {{DialogResult::kOk, "ALL.LZH"}};
    files::FileCommands({person, archiver_, profile_, kOwner})
        .Drop(mode_, options_, places_, {Data("a.txt")});
    EXPECT_EQ(person.events.back(),
              "notice: " + FormatMessage(kUnexpectedError, {"the window is gone"}));
    // The exception leaves the normal course of the job after the deletion, so the clean-up on
    // this path also has to know that the original is gone.
    ASSERT_FALSE(Exists(Data("a.txt")));
    ASSERT_TRUE(Exists(Cwd(GetParam().archive)));
    EXPECT_NE(ReadFile(Cwd(GetParam().archive)).find("the only copy"), std::string::npos);
}

// Packed one by one, a.txt gives a.LZH; packed together, the archive has the name typed in the
// dialog.
INSTANTIATE_TEST_SUITE_P(
    Packings, WindowFailsAfterTheDeleteRule,
    ::testing::Values(WindowFailureCase{"ArchiveEach", LhaMode::kArchiveEach, "a.LZH"},
                      WindowFailureCase{"OneArchive", LhaMode::kOneArchive, "ALL.LZH"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DropDataLoss, AnInputThatIsNotARegularFileIsSkippedWithANotice) {
    mode_ = DropMode::kRestore;
    // Opening a pipe for reading normally waits until someone writes to it, so the file type must
    // be checked before the open, or the batch would hang here.
    ASSERT_EQ(::mkfifo(Other("pipe.AN").c_str(), 0600), 0);
    MakeEncrypted(Other("b.AN"), kOwner, "b.txt", "bee");
    options_.delete_encrypted = DeleteRule::kKeep;
    Drop({Other("pipe.AN"), Other("b.AN")});
    // The pipe costs one notice, and the encrypted file after it is still restored.
    EXPECT_EQ(Messages(), Strings{"notice: " + FormatMessage(kNotRegularFile, {Other("pipe.AN")})});
    EXPECT_EQ(ReadFile(Cwd("b.txt")), "bee");
}

}  // namespace
}  // namespace morvik::files
