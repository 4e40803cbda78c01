/*
 * Runs the two encryption commands, SimpleEncrypt for the owner's registered code and Encrypt for
 * a recipient's code, against real files in a data and a working directory. A test first writes
 * its inputs, sets the options and queues the answers that the scripted windows will give, then
 * runs the command. Afterwards it compares the recorded window events with the expected texts and
 * looks at what is left in the two directories. Decrypt() turns an output back into its stored
 * name and content, so the results are judged by what a receiver would get. Answers have to be
 * queued before the call, because the command takes them while it runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "commands_fixture.h"
#include "files/messages.h"
#include "support/file_size_limit.h"

namespace morvik::files {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::WriteFile;

using Strings = std::vector<std::string>;

// The derived name gives these tests a suite of their own and a base for the parameterized delete
// rule tests; set-up and helpers are inherited.
class EncryptCommand : public morvik::testing::CommandsTest {};

TEST_F(EncryptCommand, SimpleEncryptionWritesIntoTheWorkingDirectory) {
    WriteFile(Data("FOO.TXT"), "the plain text");
    options_.delete_original = DeleteRuleFromSetting(0);
    ui_.open_files.push_back(Data("FOO.TXT"));
    SimpleEncrypt();

    // Shown() also holds the directory change and the status texts, which Messages() leaves out in
    // the tests below. The closing empty status clears the line once the work is done.
    EXPECT_EQ(ui_.Shown(), (Strings{"cd: " + Work(), "open: 簡易暗号化するファイルの選択",
                                    "status: " + Data("FOO.TXT") + "を処理中...", "status: "}));
    // The output is a header of 256 bytes plus the content at its own length: 14 characters give
    // 270 bytes.
    EXPECT_EQ(ReadFile(Work("FOO.AN")).size(), 256u + 14);
    // Decrypt() yields the stored name and the content. The name is kept without its directory but
    // with the extension that the output's own name has lost.
    EXPECT_EQ(Decrypt(Work("FOO.AN")),
              std::make_pair(std::string("FOO.TXT"), std::string("the plain text")));
    EXPECT_TRUE(Exists(Data("FOO.TXT")));
}

TEST_F(EncryptCommand, AnExistingOutputGetsAnAngofileNameAndItsNotice) {
    WriteFile(Data("FOO.TXT"), "x");
    WriteFile(Work("FOO.AN"), "older");
    options_.delete_original = DeleteRuleFromSetting(0);
    ui_.open_files.push_back(Data("FOO.TXT"));
    SimpleEncrypt();
    EXPECT_EQ(Messages(), (Strings{"open: 簡易暗号化するファイルの選択",
                                   "notice: \"" + Work("FOO.AN") +
                                       "\"は既に存在します。\n暗号化ファイルはファイル名\"" +
                                       Work("ANGOFILE.1") + "\"で\n作成されます。"}));
    // The older file must keep its bytes; the new output goes to the substitute name instead of
    // overwriting it.
    EXPECT_EQ(ReadFile(Work("FOO.AN")), "older");
    EXPECT_EQ(Decrypt(Work("ANGOFILE.1")).second, "x");
}

// A working directory that already ends with a separator gets no second one.
TEST_F(EncryptCommand, AWorkingDirectoryEndingInASlashGetsNoSecondOne) {
    WriteFile(Data("FOO.TXT"), "x");
    WriteFile(Work("FOO.AN"), "older");
    places_.work_dir = Work() + "/";
    options_.delete_original = DeleteRule::kKeep;
    ui_.open_files.push_back(Data("FOO.TXT"));
    SimpleEncrypt();
    // The notice quotes both full paths, so a doubled separator would show up in this comparison
    // as well as in the file's location.
    EXPECT_EQ(Messages().back(),
              "notice: " + FormatMessage(kOutputNameTaken, {Work("FOO.AN"), Work("ANGOFILE.1")}));
    EXPECT_EQ(Decrypt(Work("ANGOFILE.1")).second, "x");
}

TEST_F(EncryptCommand, SimpleEncryptionWithoutARegisteredCodeOnlyTellsSo) {
    // An empty code counts as none registered. No file is queued, since the notice has to come
    // before the open dialog.
    ASSERT_TRUE(profile_.Write(settings::kOwnerCode, "").ok);
    SimpleEncrypt();
    EXPECT_EQ(Messages(), (Strings{"notice: 公開鍵コードが登録されていません。"}));
}

TEST_F(EncryptCommand, SimpleEncryptionReadsTheOwnerCodeAtEveryRun) {
    WriteFile(Data("a"), "first");
    options_.delete_original = DeleteRuleFromSetting(0);
    // The code changes after the fixture has built its command object, so a copy taken at
    // construction would encrypt with the wrong one.
    ASSERT_TRUE(profile_.Write(settings::kOwnerCode, "NewCode").ok);
    ui_.open_files.push_back(Data("a"));
    SimpleEncrypt();
    EXPECT_EQ(Decrypt(Work("a.AN"), "NewCode").second, "first");
    // The counterproof: with the fixture's code, Decrypt() gets no content out of the same file.
    EXPECT_EQ(Decrypt(Work("a.AN"), kOwner).second, "");
}

TEST_F(EncryptCommand, CompressionPacksNextToTheFileAndRemovesTheArchive) {
    WriteFile(Data("FOO.TXT"), "compress me");
    options_.lha_compress = true;
    options_.delete_original = DeleteRuleFromSetting(1);
    ui_.open_files.push_back(Data("FOO.TXT"));
    SimpleEncrypt();

    // The archive is created beside the input, not in the working directory, and takes the input's
    // name with the extension LZH.
    EXPECT_EQ(archiver_.calls, (Strings{"add " + Data("FOO.LZH") + " " + Data("FOO.TXT")}));
    // Two steps report themselves: packing names the full path of the input, while encrypting
    // names the archive without its directory.
    EXPECT_EQ(ui_.Shown(), (Strings{"cd: " + Work(), "open: 簡易暗号化するファイルの選択",
                                    "status: " + Data("FOO.TXT") + "を圧縮中...",
                                    "status: FOO.LZHを処理中...", "status: "}));
    const auto [name, content] = Decrypt(Work("FOO.AN"));
    EXPECT_EQ(name, "FOO.LZH");
    // The content is searched rather than compared because the archive wraps the packed text in
    // data of its own.
    EXPECT_NE(content.find("compress me"), std::string::npos);
    EXPECT_EQ(Entries(Data()), Strings{});  // the archive and, by the delete rule, the original
}

TEST_F(EncryptCommand, AnLhaArchiveIsEncryptedAsItIs) {
    // The length is passed explicitly because the text starts with zero bytes, at which a plain C
    // string would end: 2 + 5 for the method mark + 4 for the rest = 11.
    WriteFile(Data("OLD.LZH"), std::string("\0\0-lh5-rest", 11));
    options_.lha_compress = true;
    ui_.open_files.push_back(Data("OLD.LZH"));
    ui_.recipients.push_back({DialogResult::kOk, "Friend"});
    Encrypt();
    // Declining to compress does not end the command: the notice follows the recipient dialog and
    // the archive is then encrypted unpacked, under its own name.
    EXPECT_EQ(
        Messages(),
        (Strings{"open: 暗号化するファイルの選択", "recipient: " + Data("OLD.LZH") + " |  -> ok",
                 "notice: " + Data("OLD.LZH") + "の圧縮はキャンセルされました。"}));
    EXPECT_TRUE(archiver_.calls.empty());
    EXPECT_EQ(Decrypt(Work("OLD.AN"), "Friend").first, "OLD.LZH");
    EXPECT_TRUE(Exists(Data("OLD.LZH")));
}

TEST_F(EncryptCommand, SimpleEncryptionOfAnEncryptedFileGivesTwoNoticesAndWritesNothing) {
    MakeEncrypted(Data("x.AN"), kOwner, "x", "data");
    options_.lha_compress = true;
    ui_.open_files.push_back(Data("x.AN"));
    SimpleEncrypt();
    // Compression and encryption each test the input and each give a notice, in this order. Unlike
    // an LHA archive, which passes the second test, an encrypted file is stopped there.
    EXPECT_EQ(Messages(),
              (Strings{"open: 簡易暗号化するファイルの選択",
                       "notice: " + Data("x.AN") + "の圧縮はキャンセルされました。",
                       "notice: " + Data("x.AN") + "の暗号化はキャンセルされました。"}));
    EXPECT_EQ(Entries(Work()), Strings{});
}

TEST_F(EncryptCommand, RecipientEncryptionRefusesAnEncryptedFileRightAfterTheDialog) {
    MakeEncrypted(Data("x.AN"), "abc", "x", "data");
    ui_.open_files.push_back(Data("x.AN"));
    Encrypt();
    // No recipient entry appears, so nobody is asked for a code that could not be used. The file
    // was made with another code than the owner's, which makes no difference to the refusal.
    EXPECT_EQ(Messages(),
              (Strings{"open: 暗号化するファイルの選択",
                       "notice: " + Data("x.AN") + "の暗号化はキャンセルされました。"}));
}

TEST_F(EncryptCommand, RecipientEncryptionNeverDeletesTheChosenFile) {
    WriteFile(Data("keep.txt"), "mine");
    // Setting 1 makes the simple command delete its input. Here it must have no effect, because
    // the recipient's output cannot be opened with the sender's own code.
    options_.delete_original = DeleteRuleFromSetting(1);
    ui_.open_files.push_back(Data("keep.txt"));
    ui_.recipients.push_back({DialogResult::kOk, "Friend"});
    Encrypt();
    EXPECT_TRUE(Exists(Data("keep.txt")));
    EXPECT_EQ(Decrypt(Work("keep.AN"), "Friend").second, "mine");
}

TEST_F(EncryptCommand, AnUnusableRecipientCodeBringsTheDialogBackWithTheCode) {
    WriteFile(Data("f"), "x");
    ui_.open_files.push_back(Data("f"));
    // Three rounds of the dialog: an empty code, one with a control character, then a cancel. The
    // first two are accepted with OK and must still be refused by the command.
    ui_.recipients.push_back({DialogResult::kOk, ""});
    ui_.recipients.push_back({DialogResult::kOk, "bad\tcode"});
    ui_.recipients.push_back({DialogResult::kCancel, std::nullopt});
    Encrypt();
    // In a recipient entry, the text between the bar and the arrow is the code the dialog opens
    // with. It is empty in the first round and again in the second, after the empty code was
    // refused; the third opens with the raw tab still in place, although the notice showed it as
    // \x09. Escaping must therefore touch the message and not the code handed back.
    EXPECT_EQ(
        Messages(),
        (Strings{
            "open: 暗号化するファイルの選択", "recipient: " + Data("f") + " |  -> ok",
            "notice: "
            "公開鍵コード\"\"は使えません。\n公開鍵コードは半角の英数字と記号で入力して下さい。",
            "recipient: " + Data("f") + " |  -> ok",
            // What was typed is shown with its control characters escaped.
            "notice: "
            "公開鍵コード\"bad\\x09code\"は使えません。\n公開鍵コードは半角の英数字と記号で入力して"
            "下さい。",
            "recipient: " + Data("f") + " | bad\tcode -> cancel"}));
    EXPECT_EQ(Entries(Work()), Strings{});
}

TEST_F(EncryptCommand, CancelInEitherDialogEndsWithNothingWritten) {
    WriteFile(Data("f"), "x");
    // An empty optional stands for a cancelled open dialog. This first run queues no recipient, as
    // it must end before that dialog.
    ui_.open_files.push_back(std::nullopt);
    Encrypt();
    ui_.open_files.push_back(Data("f"));
    // A usable code is typed here, yet the cancel counts and the code is ignored.
    ui_.recipients.push_back({DialogResult::kCancel, "Friend"});
    Encrypt();
    EXPECT_EQ(Entries(Work()), Strings{});
}

// One setting and its outcome: rule is the raw number as stored in the settings, answers are the
// replies queued for questions, and deleted says whether the original must be gone afterwards.
struct DeleteRuleCase {
    const char* name;
    int rule;
    std::deque<bool> answers;
    bool deleted;
};

class SimpleEncryptDeleteRule : public EncryptCommand,
                                public ::testing::WithParamInterface<DeleteRuleCase> {};

TEST_P(SimpleEncryptDeleteRule, DecidesAboutTheOriginal) {
    WriteFile(Data("f.txt"), "x");
    options_.delete_original = DeleteRuleFromSetting(GetParam().rule);
    ui_.questions = GetParam().answers;
    ui_.open_files.push_back(Data("f.txt"));
    SimpleEncrypt();
    // The output must exist in each case; the rule decides about the original alone.
    EXPECT_EQ(Exists(Data("f.txt")), !GetParam().deleted);
    EXPECT_TRUE(Exists(Work("f.AN")));
    if (GetParam().rule == 2) {
        const auto& events = ui_.events;
        // The recorded question ends with the reply given. With rule 2 and a queued false, the
        // search is for the text ending in "-> no", so both the asking and the answer used are
        // proved.
        const auto question = std::find(events.begin(), events.end(),
                                        "question: " + Data("f.txt") + "を削除しますか？ -> " +
                                            (GetParam().deleted ? "yes" : "no"));
        EXPECT_NE(question, events.end());
    }
}

// 0 keeps, 1 deletes and 2 asks. A number outside that range, such as 7, has to fall back to
// keeping the file, the choice that loses nothing.
INSTANTIATE_TEST_SUITE_P(Rules, SimpleEncryptDeleteRule,
                         ::testing::Values(DeleteRuleCase{"Keep", 0, {}, false},
                                           DeleteRuleCase{"Delete", 1, {}, true},
                                           DeleteRuleCase{"AskYes", 2, {true}, true},
                                           DeleteRuleCase{"AskNo", 2, {false}, false},
                                           DeleteRuleCase{"OutOfRange", 7, {}, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(EncryptCommand, AnEmptyFileGivesA256ByteOutput) {
    WriteFile(Data("empty"), "");
    options_.delete_original = DeleteRuleFromSetting(0);
    ui_.open_files.push_back(Data("empty"));
    SimpleEncrypt();
    // No content leaves just the header, so an empty input is still a valid one and its name is
    // preserved.
    EXPECT_EQ(ReadFile(Work("empty.AN")).size(), 256u);
}

TEST_F(EncryptCommand, AFailedWriteStopsBeforeTheDeleteRuleAndTheArchiveRemoval) {
    WriteFile(Data("big.txt"), std::string(300000, 'b'));
    options_.lha_compress = true;
    options_.delete_original = DeleteRuleFromSetting(1);
    ui_.open_files.push_back(Data("big.txt"));
    {
        // The stand-in archive fits under the limit; its encrypted copy, 256 bytes longer, not.
        const std::size_t archive_size = 7 + Data("big.txt").size() + 1 + 300000;
        // The archive stays 100 bytes below the limit, while the encrypted copy needs 256 more
        // than the archive and so exceeds it by 156. Packing succeeds and the failure falls into
        // the encryption. The enclosing block ends the limit before the checks run.
        const morvik::testing::FileSizeLimit limit(archive_size + 100);
        files::FileCommands small_buffers({ui_, archiver_, profile_, kOwner, nullptr, 4096});
        small_buffers.SimpleEncrypt(options_, places_);
    }
    // A failed write asks the program to quit. The original survives although rule 1 would delete
    // it, the archive is kept too, and no incomplete output remains under the final name.
    EXPECT_TRUE(ui_.quit_requested);
    EXPECT_TRUE(Exists(Data("big.txt")));
    EXPECT_TRUE(Exists(Data("big.LZH")));
    EXPECT_FALSE(Exists(Work("big.AN")));
}

TEST_F(EncryptCommand, AFileErrorEndsTheCommandWithOneMessage) {
    WriteFile(Data("f.txt"), "x");
    places_.work_dir = Work("gone");  // the working directory vanished meanwhile
    ui_.open_files.push_back(Data("f.txt"));
    options_.delete_original = DeleteRuleFromSetting(1);
    SimpleEncrypt();
    const Strings messages = Messages();
    // An assertion, not an expectation, because the next check indexes the second message.
    ASSERT_EQ(messages.size(), 2u);
    // The path named is the output's, as that is what could not be created. Only the start is
    // compared, which leaves the wording of the reason open.
    EXPECT_TRUE(messages[1].starts_with("file error: " + Work("gone/f.AN") + " | ")) << messages[1];
    EXPECT_TRUE(Exists(Data("f.txt")));
}

// The window fails while the command reports its failure: nothing more can be shown, but the
// call still returns, with the input where it was.
TEST_F(EncryptCommand, AFailingReportStillEndsTheCommandCleanly) {
    // Both ways of telling a failure throw, whichever the command picks. The rest of the scripted
    // window still works, so the open dialog delivers its file as usual.
    struct BrokenReports : morvik::testing::ScriptedUi {
        void FileErrorNotice(std::string_view, std::string_view) override {
            throw std::runtime_error("the window is gone");
        }
        void Notice(std::string_view) override { throw std::runtime_error("the window is gone"); }
    } person;
    WriteFile(Data("f.txt"), "x");
    places_.work_dir = Work("gone");
    person.open_files.push_back(Data("f.txt"));
    // With the deleting rule set, the surviving input shows that the command ended before the rule
    // was applied.
    options_.delete_original = DeleteRule::kDelete;
    EXPECT_NO_THROW(
        FileCommands({person, archiver_, profile_, kOwner}).SimpleEncrypt(options_, places_));
    EXPECT_TRUE(Exists(Data("f.txt")));
}

// Anything but a regular file is refused before it is read: a pipe would lose the bytes that
// the encrypted-file test reads, a device would never end, a directory cannot be read at all.
TEST_F(EncryptCommand, InputsThatAreNotRegularFilesAreRefusedWithANotice) {
    std::filesystem::create_directory(Data("folder"));
    ASSERT_EQ(::mkfifo(Data("fifo").c_str(), 0600), 0);
    // The three kinds need separate handling if they are ever read: opening a pipe without a
    // writer would block the test, and /dev/zero would supply bytes without end.
    for (const std::string& input : {Data("folder"), Data("fifo"), std::string("/dev/zero")}) {
        SCOPED_TRACE(input);
        // The events of the previous pass are dropped so that the comparison below sees one run.
        ui_.events.clear();
        ui_.open_files.push_back(input);
        options_.delete_original = DeleteRuleFromSetting(1);
        SimpleEncrypt();
        EXPECT_EQ(Messages(), (Strings{"open: 簡易暗号化するファイルの選択",
                                       "notice: " + FormatMessage(kNotRegularFile, {input})}));
        EXPECT_EQ(Entries(Work()), Strings{});
    }
    // Rule 1 was in force, so a refused input must not be treated as one that was encrypted and
    // may go.
    EXPECT_TRUE(Exists(Data("fifo")));
}

TEST_F(EncryptCommand, AFailedCompressionTellsWhyAndEncryptsNothing) {
    WriteFile(Data("f.txt"), "x");
    options_.lha_compress = true;
    archiver_.fail_add = true;
    ui_.open_files.push_back(Data("f.txt"));
    SimpleEncrypt();
    // The archiver's own reason follows the standard notice on a new line. Encryption does not
    // carry on with the unpacked file, as it would after a mere refusal to compress an archive.
    EXPECT_EQ(Messages().back(), "notice: " + Data("f.txt") +
                                     "の圧縮はキャンセルされました。\ncannot add " + Data("f.txt"));
    EXPECT_EQ(Entries(Work()), Strings{});
}

TEST_F(EncryptCommand, ANameTheFormatCannotCarryIsRefusedBeforeAnythingIsCreated) {
    // The name is short enough for the file system, but packing adds four characters: 250 + 4 =
    // 254. The header has room for 242 characters of name and key part together.
    const std::string name(250, 'n');
    WriteFile(Data(name), "x");
    options_.lha_compress = true;
    ui_.open_files.push_back(Data(name));
    SimpleEncrypt();
    EXPECT_TRUE(Messages().back().starts_with("notice: \"" + name + ".LZH\"は"));
    // The length test uses the future archive name and comes before packing, so neither an archive
    // nor an output has to be cleaned up.
    EXPECT_TRUE(archiver_.calls.empty());
    EXPECT_EQ(Entries(Work()), Strings{});
    EXPECT_EQ(Entries(Data()), Strings{name});
}

}  // namespace
}  // namespace morvik::files

namespace morvik::files {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::WriteFile;
using Strings = std::vector<std::string>;

// Starts each test with an input and an LHA archive already holding the name that packing would
// use. The keeping rule adds no question of its own, so the one reply queued by a test belongs to
// the question about the archive.
class ExistingArchive : public morvik::testing::CommandsTest {
  protected:
    ExistingArchive() {
        options_.lha_compress = true;
        options_.delete_original = DeleteRule::kKeep;
        WriteFile(Data("FOO.TXT"), "plain");
        // Again an explicit length because of the leading zero bytes: 2 + 5 + 24 = 31.
        WriteFile(Data("FOO.LZH"), std::string("\0\0-lh0-the person's own archive", 31));
        ui_.open_files.push_back(Data("FOO.TXT"));
    }
};

// An archive next to the chosen file with the name the command would pack into is the person's
// own: it is neither extended, encrypted nor removed without their word.
TEST_F(ExistingArchive, NoCancelsTheCommandAndLeavesTheArchiveAlone) {
    ui_.questions = {false};
    SimpleEncrypt();
    // A no cancels the whole encryption, not just the packing; the command does not fall back to
    // encrypting the plain file.
    EXPECT_EQ(Messages(),
              (Strings{"open: 簡易暗号化するファイルの選択",
                       "question: 既存の'FOO.LZH'に追加しますか？ -> no",
                       "notice: " + Data("FOO.TXT") + "の暗号化はキャンセルされました。"}));
    EXPECT_EQ(ReadFile(Data("FOO.LZH")), std::string("\0\0-lh0-the person's own archive", 31));
    EXPECT_TRUE(archiver_.calls.empty());
    EXPECT_EQ(Entries(Work()), Strings{});
}

TEST_F(ExistingArchive, YesAddsToItAndEncryptsItForTheRecipient) {
    ui_.recipients.push_back({DialogResult::kOk, "Friend"});
    ui_.questions = {true};
    Encrypt();
    ASSERT_EQ(Entries(Work()), Strings{"FOO.AN"});
    const auto [name, content] = Decrypt(Work("FOO.AN"), "Friend");
    EXPECT_EQ(name, "FOO.LZH");
    // Both the old entry and the newly added text must be in the encrypted archive, which shows
    // that it was extended and not replaced.
    EXPECT_NE(content.find("the person's own archive"), std::string::npos);
    EXPECT_NE(content.find("plain"), std::string::npos);
}

}  // namespace
}  // namespace morvik::files
