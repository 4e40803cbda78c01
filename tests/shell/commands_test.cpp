/*
 * Drives the real main window through menu actions and file drops, and checks the files, windows,
 * status pane, cursor and settings that result. A test passes the gate with StartRegistered(),
 * sets up a ModalScript, starts a command with Trigger() or Drop(), and looks at results only
 * after WaitForWork(), because the work runs on another thread. The script has to exist before the
 * command starts, or nothing would answer the windows it opens. Menu commands normally ask for a
 * file; once ID_VIEW_STAY_FRONT is triggered they only choose the mode that later drops use.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QUrl>
#include <QtTest/QTest>

#include "app_fixture.h"
#include "base/posix_io.h"
#include "files/messages.h"
#include "shell/qt_user_interface.h"
#include "shell/status_bar.h"
#include "support/file_size_limit.h"

namespace morvik::testing {
namespace {

namespace fs = std::filesystem;
using shell::CMainFrame;

// Work on the worker thread ends with a call posted to the GUI thread; waiting on the worker
// alone would miss it.
void WaitForWork(CMainFrame& main) {
    // Waiting runs the event loop, which the script's timer and the dialogs need. A timeout fails
    // the test but returns only from this helper, so the caller's next lines still run.
    ASSERT_TRUE(QTest::qWaitFor([&main] { return !main.busy(); }, 60000));
    QApplication::processEvents();
    // The second pass gives calls that were queued during the first a chance to run.
    QApplication::processEvents();
}

// Both events are delivered by sendEvent(), which returns after the handler has run, so the events
// and the mime data can live on the stack.
void Drop(CMainFrame& main, const std::vector<std::string>& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& path : paths) {
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    }
    mime.setUrls(urls);
    // As a real drag: the enter names the target that the drop then goes to.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &drop);
}

class CommandsTest : public AppTest {
  protected:
    // The base goes first: it creates the config directory that holds the settings file written
    // here.
    void SetUp() override {
        AppTest::SetUp();
        fs::create_directories(data_dir());
        // Questions about originals would only lengthen every script.
        Write("DEFAULT", "DELORGFILE", "0");
        Write("DEFAULT", "DELANGOFILE", "0");
    }
    // Inputs are kept apart from the working directory, so that a test can tell "nothing was
    // written" from an empty work_dir().
    std::string data_dir() const { return dir / "data"; }
    std::string MakeFile(const std::string& name, std::size_t size) {
        const std::string path = data_dir() + "/" + name;
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            // The step 7 has no common factor with 26, so all 26 letters come up before the
            // pattern repeats: a, h, o, v, c and so on. The content is the same on each run, yet
            // neighbouring bytes differ, which shows up lost or shifted data.
            content[i] = static_cast<char>('a' + i * 7 % 26);
        }
        WriteFile(path, content);
        return path;
    }
    std::string InWork(const std::string& name) const { return work_dir() + "/" + name; }
    std::string Pane(CMainFrame& main) { return main.status_bar()->PaneText().toStdString(); }
};

TEST_F(CommandsTest, SimpleEncryptionFromTheMenuThenRestoreGiveTheFileBack) {
    CMainFrame& main = StartRegistered();
    const std::string plain = MakeFile("FOO.TXT", 5000);
    {
        ModalScript script;
        script.Then(ChooseFile(plain));
        Trigger("ID_FILE_SIMPLE_ENCRYPT");
        WaitForWork(main);
        EXPECT_EQ(script.seen(), std::vector<std::string>{
                                     "file: " + Utf8(res::IDS_SELECT_FILE_TO_SIMPLE_ENCRYPT)});
    }
    ASSERT_TRUE(fs::exists(InWork("FOO.AN")));
    // The encrypted file is 256 bytes longer than its input, here 5256 bytes, and .AN replaces the
    // extension instead of following it.
    EXPECT_EQ(fs::file_size(InWork("FOO.AN")), 5000u + 256u);
    EXPECT_TRUE(fs::exists(plain));
    EXPECT_EQ(Pane(main), "");
    // The file dialog leaves the chosen file's directory current; the label keeps the working
    // directory.
    EXPECT_EQ(fs::current_path().string(), data_dir());
    EXPECT_EQ(main.view()->PathLabel(), work_dir());

    // Moves the original aside but keeps it for comparison. FOO.AN no longer carries .TXT in its
    // name, yet the restore has to bring FOO.TXT back.
    fs::rename(plain, data_dir() + "/FOO.orig");
    {
        ModalScript script;
        script.Then(ChooseFile(InWork("FOO.AN")));
        Trigger("ID_FILE_RESTORE");
        WaitForWork(main);
        EXPECT_EQ(script.seen(),
                  std::vector<std::string>{"file: " + Utf8(res::IDS_SELECT_FILE_TO_RESTORE)});
    }
    ASSERT_TRUE(fs::exists(InWork("FOO.TXT")));
    EXPECT_EQ(ReadFile(InWork("FOO.TXT")), ReadFile(data_dir() + "/FOO.orig"));
    EXPECT_FALSE(main.state().m_bRestoreMode);
    EXPECT_EQ(main.state().m_nCurrentCommand, res::ID_FILE_RESTORE);
}

TEST_F(CommandsTest, EncryptionForARecipientAsksForTheCodeOnTheMainWindow) {
    CMainFrame& main = StartRegistered();
    const std::string plain = MakeFile("report.txt", 100);
    // Declared before the script whose step refers to it, so it outlives that step. The step only
    // records the parent; the check waits until the work is over.
    QWidget* parent = nullptr;
    ModalScript script;
    script.Then(ChooseFile(plain)).Then(Act([&parent](framework::TemplateDialog& dialog) {
        parent = dialog.parentWidget();
        dialog.ItemAs<QLineEdit>(res::IDC_RECIPIENT_CODE)->setText(QStringLiteral("gNGCGJK"));
        dialog.ItemAs<QAbstractButton>(res::IDOK)->click();
    }));
    Trigger("ID_FILE_ENCRYPT");
    WaitForWork(main);
    EXPECT_EQ(script.seen(), (std::vector<std::string>{
                                 "file: " + Utf8(res::IDS_SELECT_FILE_TO_ENCRYPT), "CEncryptDlg"}));
    EXPECT_EQ(parent, &main);
    EXPECT_TRUE(fs::exists(InWork("report.AN")));
    // The command was an encryption, but without ID_VIEW_STAY_FRONT the window goes back to
    // restore once it ends.
    EXPECT_EQ(main.state().m_nCurrentCommand, res::ID_FILE_RESTORE);
}

TEST_F(CommandsTest, CancelInTheFileDialogWritesNothing) {
    CMainFrame& main = StartRegistered();
    ModalScript script;
    script.Then(Cancel());
    Trigger("ID_FILE_SIMPLE_ENCRYPT");
    WaitForWork(main);
    // Exactly one window: after the cancel neither a notice nor a second question may follow.
    EXPECT_EQ(script.seen().size(), 1u);
    EXPECT_TRUE(fs::is_empty(work_dir()));
}

// Each processing mode takes a drop of several files as one batch, in the order given; the
// outputs are made in the current directory.
TEST_F(CommandsTest, ADropOfSeveralFilesInEachMode) {
    CMainFrame& main = StartRegistered();
    // The third file covers two edge cases at once: it is empty and its name has no extension.
    const std::vector<std::string> plain = {MakeFile("one.txt", 10), MakeFile("two.txt", 3000),
                                            MakeFile("three", 0)};
    // Must come before the mode is chosen; otherwise the next command would open its file dialog
    // instead of waiting for a drop.
    Trigger("ID_VIEW_STAY_FRONT");

    Trigger("ID_FILE_SIMPLE_ENCRYPT");
    {
        // A script without steps records any modal window as unexpected and closes it, so an empty
        // seen() proves that none was opened.
        ModalScript none;
        Drop(main, plain);
        WaitForWork(main);
        EXPECT_TRUE(none.seen().empty());
    }
    for (const char* name : {"one.AN", "two.AN", "three.AN"}) {
        EXPECT_TRUE(fs::exists(InWork(name))) << name;
    }

    Trigger("ID_FILE_ENCRYPT");
    std::vector<std::string> shown;
    auto record_and_ok = [&shown](framework::TemplateDialog& dialog) {
        shown.push_back(dialog.ItemAs<QLineEdit>(res::IDC_FILE_NAME)->text().toStdString());
        // Fills in a code only if the field is empty, so the same step works whether or not the
        // second dialog opens with the previous code.
        if (dialog.ItemAs<QLineEdit>(res::IDC_RECIPIENT_CODE)->text().isEmpty()) {
            dialog.ItemAs<QLineEdit>(res::IDC_RECIPIENT_CODE)->setText(QStringLiteral("gNGCGJK"));
        }
        dialog.ItemAs<QAbstractButton>(res::IDOK)->click();
    };
    fs::create_directory(dir / "for-recipient");
    // The first batch left one.AN and two.AN in the working directory. A fresh current directory
    // keeps this batch's files of the same names apart from them.
    fs::current_path(dir / "for-recipient");
    {
        ModalScript script;
        script.Then(Act(record_and_ok)).Then(Act(record_and_ok));
        // Given in reverse, so that the dialogs' order shows that the drop's order is followed and
        // not the alphabet.
        Drop(main, {plain[1], plain[0]});
        WaitForWork(main);
        EXPECT_TRUE(script.all_steps_used());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"two.txt", "one.txt"}));
    EXPECT_TRUE(fs::exists(dir / "for-recipient/two.AN"));
    EXPECT_TRUE(fs::exists(dir / "for-recipient/one.AN"));

    Trigger("ID_FILE_RESTORE");
    fs::create_directory(dir / "restored");
    fs::current_path(dir / "restored");
    {
        ModalScript none;
        Drop(main, {InWork("one.AN"), InWork("two.AN"), InWork("three.AN")});
        WaitForWork(main);
        EXPECT_TRUE(none.seen().empty());
    }
    EXPECT_EQ(ReadFile(dir / "restored/one.txt"), ReadFile(plain[0]));
    EXPECT_EQ(ReadFile(dir / "restored/two.txt"), ReadFile(plain[1]));
    EXPECT_TRUE(fs::exists(dir / "restored/three"));
    EXPECT_EQ(Pane(main), "");
}

TEST_F(CommandsTest, ADropOrCommandWhileWorkRunsIsRefusedInTheStatusBar) {
    CMainFrame& main = StartRegistered();
    const std::string plain = MakeFile("a.txt", 10);
    Trigger("ID_VIEW_STAY_FRONT");
    Trigger("ID_FILE_ENCRYPT");
    std::string pane_while_busy;
    bool busy_while_asked = false;
    ModalScript script;
    script.Then(Act([&](framework::TemplateDialog& dialog) {
        busy_while_asked = main.busy();
        // The recipient dialog is still open here, so the first drop is under way and this second
        // one has to be refused.
        main.OnDropFiles({plain});
        pane_while_busy = Pane(main);
        dialog.reject();
    }));
    Drop(main, {plain});
    WaitForWork(main);
    // One dialog in all: the refused drop is not queued to run later either.
    EXPECT_EQ(script.seen(), std::vector<std::string>{"CEncryptDlg"});
    EXPECT_TRUE(busy_while_asked);
    EXPECT_EQ(pane_while_busy, Utf8(res::IDS_COMMAND_RUNNING));
    EXPECT_TRUE(fs::is_empty(work_dir()));
}

TEST_F(CommandsTest, TheRecipientDialogShowsANameWithItsControlCharactersEscaped) {
    CMainFrame& main = StartRegistered();
    // The hex escape ends at "[", which is no hex digit, so the name holds the single byte 0x1B
    // followed by "[2J". The dialog must show that byte as the four characters \x1B and leave the
    // Japanese text alone.
    const std::string plain = MakeFile("予定\x1B[2J.txt", 10);
    Trigger("ID_VIEW_STAY_FRONT");
    Trigger("ID_FILE_ENCRYPT");
    std::string shown;
    ModalScript script;
    script.Then(Act([&shown](framework::TemplateDialog& dialog) {
        shown = dialog.ItemAs<QLineEdit>(res::IDC_FILE_NAME)->text().toStdString();
        dialog.reject();
    }));
    Drop(main, {plain});
    WaitForWork(main);
    EXPECT_EQ(shown, "予定\\x1B[2J.txt");
}

TEST_F(CommandsTest, WhileWorkRunsThePaneNamesTheFileAgainAfterAMenuPromptOrARefusal) {
    CMainFrame& main = StartRegistered();
    const std::string plain = MakeFile("a.txt", 10);
    Trigger("ID_VIEW_STAY_FRONT");
    Trigger("ID_FILE_ENCRYPT");
    const std::string working = "a.txtを処理中...";
    std::vector<std::string> panes;
    bool back_after_refusal = false;
    ModalScript script;
    script.Then(Act([&](framework::TemplateDialog& dialog) {
        // The work runs; what it shows is played here, between a person's actions.
        shell::StatusBar* bar = main.status_bar();
        bar->SetPaneText(QString::fromStdString(working));
        bar->ShowProgress(1, 4);
        QStatusTipEvent prompt(QStringLiteral("ファイルを暗号化"));
        QApplication::sendEvent(&main, &prompt);
        panes.push_back(Pane(main));
        // The figure moves on while the menu prompt is up. The prompt must stay in the pane, and
        // the new figure must not be lost.
        bar->ShowProgress(2, 4);
        panes.push_back(Pane(main));
        // An empty status tip is what Qt sends when the pointer leaves a menu entry. The pane then
        // shows the latest state, 2 of 4 or 50%, not the 25% from before the prompt.
        QStatusTipEvent leave{QString()};
        QApplication::sendEvent(&main, &leave);
        panes.push_back(Pane(main));
        main.OnDropFiles({plain});
        // Progress does not push the refusal away, but it is remembered: 3 of 4 gives the 75%
        // awaited next.
        bar->ShowProgress(3, 4);
        panes.push_back(Pane(main));
        // The refusal leaves by itself after kRefusalShownMs; the extra five seconds allow for a
        // slow machine. The wait keeps events running inside this step, so the pane can change
        // while the dialog is still open.
        back_after_refusal = QTest::qWaitFor([&] { return Pane(main) == working + " (75%)"; },
                                             CMainFrame::kRefusalShownMs + 5000);
        dialog.reject();
    }));
    Drop(main, {plain});
    WaitForWork(main);
    EXPECT_EQ(script.seen(), std::vector<std::string>{"CEncryptDlg"});
    EXPECT_EQ(panes,
              (std::vector<std::string>{"ファイルを暗号化", "ファイルを暗号化", working + " (50%)",
                                        Utf8(res::IDS_COMMAND_RUNNING)}));
    EXPECT_TRUE(back_after_refusal) << Pane(main);
}

TEST_F(CommandsTest, ABatchThatStopsEarlyLeavesNoProgressFigureInThePane) {
    // With these settings a dropped batch is packed into one archive, whose name is asked for
    // first.
    Write("DEFAULT", "LHA-A", "1");
    Write("DEFAULT", "LHAMODE", "1");
    CMainFrame& main = StartRegistered();
    const std::string first = MakeFile("a.txt", 50000);
    const std::string second = MakeFile("b.txt", 10);
    // An encrypted file among the inputs stops the batch once the first is packed.
    std::string encrypted;
    {
        ModalScript script;
        // This run only makes an encrypted file to use as input below. It goes through the file
        // dialog, so it has to come before ID_VIEW_STAY_FRONT is triggered.
        script.Then(ChooseFile(second));
        Trigger("ID_FILE_SIMPLE_ENCRYPT");
        WaitForWork(main);
        encrypted = InWork("b.AN");
        ASSERT_TRUE(fs::exists(encrypted));
    }
    Trigger("ID_VIEW_STAY_FRONT");
    Trigger("ID_FILE_SIMPLE_ENCRYPT");
    ModalScript script;
    script.Then(TypeAndOk(res::IDC_ARCHIVE_NAME, QStringLiteral("all"))).Then(Press(res::IDOK));
    Drop(main, {first, encrypted});
    WaitForWork(main);
    EXPECT_EQ(script.seen().back(), "box: " + Utf8(res::IDS_ARCHIVE_OR_ENCRYPTED_FOUND));
    // Only the figure is ruled out; the rest of the pane's text is left open.
    EXPECT_EQ(Pane(main).find('%'), std::string::npos) << Pane(main);
}

TEST_F(CommandsTest, ClosingWhileWorkRunsStopsItSafelyAndThenCloses) {
    CMainFrame& main = StartRegistered();
    const std::string plain = MakeFile("big.txt", 200000);
    bool still_open_after_close = false;
    ModalScript script;
    script.Then([&](QWidget* modal) {
        // The person closes the main window while the command waits for the file.
        main.close();
        still_open_after_close = main.isVisible();
        ChooseFile(plain)(modal);
    });
    Trigger("ID_FILE_SIMPLE_ENCRYPT");
    WaitForWork(main);
    EXPECT_TRUE(still_open_after_close);
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(fs::exists(InWork("big.AN")));
    EXPECT_EQ(ReadFile(plain).size(), 200000u);
    // Closing stores the window's width, so a value here shows that the close handler did run in
    // the end.
    EXPECT_NE(Setting("DEFAUTL", "WX"), "(missing)");
}

TEST_F(CommandsTest, AFailedWriteShowsItsNoticeAndEndsTheProgramWithoutTheCloseHandler) {
    CMainFrame& main = StartRegistered();
    bool quit = false;
    // Replaces the real way out, so that the test process lives on and the request to quit can be
    // checked.
    main.quit_program = [&quit] { quit = true; };
    const std::string plain = MakeFile("large.txt", 300000);
    {
        ModalScript script;
        script.Then(ChooseFile(plain)).Then(Press(res::IDOK));
        // Writes past 64 KiB fail, as on a full disk.
        FileSizeLimit limit(64 * 1024);
        Trigger("ID_FILE_SIMPLE_ENCRYPT");
        WaitForWork(main);
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[1], "box: " + Utf8(res::IDS_WRITE_ERROR));
    }
    EXPECT_TRUE(quit);
    // No partly written output may remain, and the original must still be there.
    EXPECT_FALSE(fs::exists(InWork("large.AN")));
    EXPECT_TRUE(fs::exists(plain));
    // The width is stored on a normal close, so its absence shows that the close handler was
    // passed by.
    EXPECT_EQ(Setting("DEFAUTL", "WX"), "(missing)");
    // The replaced quit_program left the window up; hide() takes it away without a close event.
    main.hide();
}

TEST_F(CommandsTest, AFailedFileNamesItsReasonInJapaneseInTheNotice) {
    CMainFrame& main = StartRegistered();
    // A link to itself: the system's "Too many levels of symbolic links".
    const std::string gone = data_dir() + "/loop.txt";
    // The relative target resolves in the link's own directory, back to the link itself, so
    // opening it fails with ELOOP.
    fs::create_symlink("loop.txt", gone);
    Trigger("ID_VIEW_STAY_FRONT");
    Trigger("ID_FILE_SIMPLE_ENCRYPT");
    ModalScript script;
    script.Then(Press(res::IDOK));
    Drop(main, {gone});
    WaitForWork(main);
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_NE(script.seen()[0].find(std::string(files::kReasonLinkLoop)), std::string::npos)
        << script.seen()[0];
    // The system's own wording for the error must not appear next to the program's text.
    EXPECT_EQ(script.seen()[0].find(base::ErrnoText(ELOOP)), std::string::npos);
}

TEST_F(CommandsTest, StatusTextsAndProgressReachThePaneAtOnce) {
    CMainFrame& main = StartRegistered();
    shell::StatusBar* bar = main.status_bar();
    // Built directly on the live status bar and called from the GUI thread with no command
    // running. The pane is read straight after each call, without processing events in between.
    shell::QtUserInterface ui(main, bar);
    ui.SetStatus("a.txtを処理中...");
    EXPECT_EQ(Pane(main), "a.txtを処理中...");
    ui.ShowProgress(1, 4);
    EXPECT_EQ(Pane(main), "a.txtを処理中... (25%)");
    ui.ShowProgress(4, 4);
    EXPECT_EQ(Pane(main), "a.txtを処理中... (100%)");
    // An empty status clears the progress figure along with the text.
    ui.SetStatus("");
    EXPECT_EQ(Pane(main), "");
}

// The wait cursor is on from the start of a command until the window has seen it end, and the
// normal cursor shows over each of its dialogs.
TEST_F(CommandsTest, TheWaitCursorShowsWhileACommandWorksAndNotOverItsDialogs) {
    CMainFrame& main = StartRegistered();
    const std::string chosen = MakeFile("one.txt", 10);
    const std::vector<std::string> dropped = {MakeFile("two.txt", 3000), MakeFile("three", 0)};
    ASSERT_EQ(OverriddenCursor(), std::nullopt);
    std::vector<std::optional<Qt::CursorShape>> over_dialogs;
    ModalScript script;
    script.Then([&](QWidget* modal) {
        // Read before the step answers the dialog, because the answer closes it.
        over_dialogs.push_back(OverriddenCursor());
        ChooseFile(chosen)(modal);
    });
    script.Then([&](QWidget* modal) {
        over_dialogs.push_back(OverriddenCursor());
        Act([](framework::TemplateDialog& dialog) {
            dialog.ItemAs<QLineEdit>(res::IDC_RECIPIENT_CODE)->setText(QStringLiteral("gNGCGJK"));
            dialog.ItemAs<QAbstractButton>(res::IDOK)->click();
        })(modal);
    });
    Trigger("ID_FILE_ENCRYPT");
    WaitForWork(main);
    EXPECT_EQ(script.seen(), (std::vector<std::string>{
                                 "file: " + Utf8(res::IDS_SELECT_FILE_TO_ENCRYPT), "CEncryptDlg"}));
    // An arrow override is expected over both dialogs. With no override at all the recorded value
    // would be nullopt, and this check would fail.
    EXPECT_EQ(over_dialogs,
              (std::vector<std::optional<Qt::CursorShape>>{Qt::ArrowCursor, Qt::ArrowCursor}));
    EXPECT_EQ(OverriddenCursor(), std::nullopt);

    // Dropped files, in a mode that asks nothing.
    Trigger("ID_VIEW_STAY_FRONT");
    Trigger("ID_FILE_SIMPLE_ENCRYPT");
    {
        ModalScript none;
        // Drop() returns once the window has handled the event, so the command has begun and its
        // wait cursor is already set.
        Drop(main, dropped);
        // The end of the work is posted to this thread, which has not run it yet.
        EXPECT_EQ(OverriddenCursor(), Qt::WaitCursor);
        WaitForWork(main);
        EXPECT_TRUE(none.seen().empty());
    }
    // WaitForWork() has run the posted end of the work, which must take off each override that the
    // command put on.
    EXPECT_EQ(OverriddenCursor(), std::nullopt);
}

}  // namespace
}  // namespace morvik::testing
