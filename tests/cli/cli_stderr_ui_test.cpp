/*
 * Drives StderrUi with a string stream in place of stderr and compares everything written, byte
 * for byte. The constructor's flag chooses between plain message lines and a status line that is
 * redrawn in place. Where the object sits in an inner block, its destructor has run before the
 * comparison, so the expected text includes its last clearing.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/stderr_ui.h"
#include "files/user_interface.h"

namespace morvik::cli {
namespace {

TEST(CliStderrUi, OffATerminalOnlyMessagesAreWrittenEachLineNamingTheProgram) {
    std::ostringstream err;
    {
        StderrUi ui(err, false);
        ui.SetStatus("a.txtを処理中...");
        ui.ShowProgress(50, 100);
        ui.Notice("notice\nsecond line");
        ui.FileErrorNotice("dir/a.txt", "Permission denied");
        ui.Error("something else");
        EXPECT_FALSE(ui.Question("delete?"));
        ui.StopNotice("stop");
        ui.RequestQuit();
        // RequestQuit writes nothing; it only shows in this flag.
        EXPECT_TRUE(ui.quit_requested());
    }
    EXPECT_EQ(err.str(),
              "vembra-cli: notice\nvembra-cli: second line\n"
              "vembra-cli: dir/a.txt: Permission denied\nvembra-cli: something else\n"
              "vembra-cli: delete?\nvembra-cli: stop\n");
}

TEST(CliStderrUi, OnATerminalTheStatusLineIsRewrittenAndClearedBeforeMessages) {
    std::ostringstream err;
    {
        StderrUi ui(err, true);
        ui.SetStatus("work");
        ui.ShowProgress(1, 4);
        ui.ShowProgress(1, 4);  // the same percentage is not written again
        ui.ShowProgress(4, 4);
        ui.Notice("note");
        ui.SetStatus("");
        ui.SetStatus("more");
    }
    // 1 of 4 gives 25%, 4 of 4 gives 100%. The notice clears the line and the status is not
    // redrawn after it, so the empty status adds nothing. The last clearing comes from the
    // destructor.
    EXPECT_EQ(err.str(),
              "work\r\x1b[Kwork 25%\r\x1b[Kwork 100%\r\x1b[Kvembra-cli: note\nmore\r\x1b[K");
}

TEST(CliStderrUi, NothingWrittenCanDriveTheTerminal) {
    std::ostringstream err;
    {
        StderrUi ui(err, true);
        ui.SetStatus("\x1B[2J\xFF\nを処理中...");
        ui.Notice("予定表.xls\n\x1B]0;title\x07");
        ui.FileErrorNotice("a\rb\x9B", "reason\x1B[A");
    }
    // A newline in a status is escaped, as it would break the single line, while in a notice it
    // starts a new prefixed line. Valid Japanese text passes unchanged; stray bytes such as FF and
    // 9B do not.
    EXPECT_EQ(err.str(),
              "\\x1B[2J\\xFF\\x0Aを処理中...\r\x1b[K"
              "vembra-cli: 予定表.xls\nvembra-cli: \\x1B]0;title\\x07\n"
              "vembra-cli: a\\x0Db\\x9B: reason\\x1B[A\n");
}

TEST(CliStderrUi, NeverOpensADialog) {
    std::ostringstream err;
    StderrUi ui(err, false);
    files::RecipientDialogData recipient;
    files::ArchiveNameDialogData archive;
    // Unlike Question, which writes its text before answering false, these calls decline silently.
    EXPECT_EQ(ui.RunRecipientDialog(recipient), files::DialogResult::kCancel);
    EXPECT_EQ(ui.RunArchiveNameDialog(archive, "."), files::DialogResult::kCancel);
    EXPECT_FALSE(ui.OpenFile(files::FileToOpen::kToEncrypt, "."));
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace morvik::cli
