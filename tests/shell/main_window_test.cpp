/*
 * Runs the whole main window and checks its menu, toolbar, status pane, drag-and-drop mode, option
 * labels and stored size from the outside. Tests trigger actions by their object names and then
 * compare titles, colours, check marks, pictures and settings. The drag-and-drop switch is the
 * centre: while it is on, file commands select a mode instead of opening a dialog, and the window
 * accepts dropped files. Dialogs run inside the call that triggers them, so a ModalScript with the
 * answers has to exist beforehand.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QUrl>

#include "app_fixture.h"
#include "framework/resource_text.h"
#include "res/main_frame_resources.h"
#include "shell/file_browser_view.h"
#include "shell/status_bar.h"

namespace morvik::testing {
namespace {

using shell::CMainFrame;

// Text colours of the view: blue for restoring, red for encrypting, dark green for simple
// encrypting and black while no mode is on.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kDarkGreen(0, 127, 0);
const QColor kBlack(0, 0, 0);

class MainWindowTest : public AppTest {
  protected:
    CMainFrame& frame() { return *app->main_frame(); }
    QString Label(int id) { return frame().view()->LabelText(id); }
    // An action that cannot be found counts as unchecked and is not dereferenced.
    bool Checked(const char* name) {
        QAction* action = ActionNamed(name);
        return action != nullptr && action->isChecked();
    }
    // Compares the picture of the drag-and-drop button with one image of the toolbar strip, pixel
    // by pixel. QImage treats images of different formats as unequal, so both sides are converted
    // to the same format first.
    bool ButtonShowsImage(int image) {
        const QImage shown = ActionNamed("ID_VIEW_STAY_FRONT")
                                 ->icon()
                                 .pixmap(16, 15)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        return shown ==
               framework::ToolbarImage(image).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    std::string Title() { return frame().windowTitle().toStdString(); }
};

TEST_F(MainWindowTest, TheMenuHasItsItemsInOrderWithMnemonicsAndPrompts) {
    CMainFrame& main = StartRegistered();
    std::vector<std::string> texts;
    // Flattens the menu bar into one list: each menu's title, then its items, with "-" for a
    // separator and two leading spaces for submenu items. A single comparison then covers texts,
    // order, nesting and mnemonics.
    for (QAction* top : main.menuBar()->actions()) {
        texts.push_back(top->text().toStdString());
        for (QAction* item : top->menu()->actions()) {
            texts.push_back(item->isSeparator() ? "-" : item->text().toStdString());
            if (item->menu() != nullptr) {
                for (QAction* sub : item->menu()->actions()) {
                    texts.push_back("  " + sub->text().toStdString());
                }
            }
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "ﾌｧｲﾙ(&F)", "復元(&R)...", "暗号化(&L)...", "簡易暗号化(&E)...", "-",
                         "オプション(&O)", "  削除(&D)...", "  圧縮･解凍(&L)...", "-", "終了(&X)",
                         "表示(&V)", "ツールバー(&T)", "ステータス バー(&S)", "最前面に表示(&F)",
                         "ｳｨﾝﾄﾞｳｻｲｽﾞ固定(&W)", "登録(&S)", "パスワード(&P)...", "-",
                         "バージョン情報(&A)..."}));
    struct Prompt {
        const char* name;
        const char* text;
    };
    // The last three commands have no prompt, which is checked as an empty text.
    for (const Prompt& p :
         {Prompt{"ID_FILE_RESTORE", "暗号ファイルを復元"},
          Prompt{"ID_FILE_ENCRYPT", "ファイルを暗号化"},
          Prompt{"ID_FILE_SIMPLE_ENCRYPT", "あなたの公開鍵で暗号化"},
          Prompt{"ID_REGISTER_PASSWORD", "パスワード登録"},
          Prompt{"ID_VIEW_STAY_FRONT", "Stay Front･ﾄﾞﾗｯｸﾞ&ﾄﾞﾛｯﾌﾟ"},
          Prompt{"ID_APP_ABOUT", "あなたの公開鍵ｺｰﾄﾞの表示"},
          Prompt{"ID_APP_EXIT", "ﾌﾟﾛｸﾞﾗﾑを終了"}, Prompt{"ID_VIEW_TOOLBAR", "ﾂｰﾙﾊﾞｰの表示・非表示"},
          Prompt{"ID_VIEW_STATUS_BAR", "ｽﾃｰﾀｽﾊﾞｰの表示・非表示"}, Prompt{"ID_OPTION_DELETE", ""},
          Prompt{"ID_OPTION_COMPRESS", ""}, Prompt{"ID_VIEW_FIXED_SIZE", ""}}) {
        // Stops the test before the pointer is used in the lines below.
        ASSERT_NE(ActionNamed(p.name), nullptr) << p.name;
        EXPECT_EQ(ActionNamed(p.name)->statusTip().toStdString(), p.text) << p.name;
        EXPECT_TRUE(ActionNamed(p.name)->isEnabled()) << p.name;
        // Of the menu's items only the two bars start checked, by their update handlers.
        const bool bar =
            std::string(p.name) == "ID_VIEW_TOOLBAR" || std::string(p.name) == "ID_VIEW_STATUS_BAR";
        EXPECT_EQ(ActionNamed(p.name)->isChecked(), bar) << p.name;
    }
}

TEST_F(MainWindowTest, TheStatusPaneShowsTheIdleTextPromptsAndTheIdleTextAgain) {
    CMainFrame& main = StartRegistered();
    EXPECT_EQ(main.status_bar()->PaneText().toStdString(), "作成先を指定して下さい。");
    // Qt sends this event when the mouse reaches an item with a status tip; the test sends it by
    // hand.
    QStatusTipEvent prompt(QStringLiteral("ファイルを暗号化"));
    QApplication::sendEvent(&main, &prompt);
    EXPECT_EQ(main.status_bar()->PaneText().toStdString(), "ファイルを暗号化");
    // An empty tip means that the item was left, and must bring the idle text back instead of
    // blanking the pane.
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(&main, &leave);
    EXPECT_EQ(main.status_bar()->PaneText().toStdString(), "作成先を指定して下さい。");
}

TEST_F(MainWindowTest, TheToolbarHasEightEntriesWithTheImagesOfTheStrip) {
    CMainFrame& main = StartRegistered();
    const QList<QAction*> entries = main.tool_bar()->actions();
    ASSERT_EQ(entries.size(), 8);
    // The two arrays run in step with the toolbar. A nullptr name and a -1 image mark a separator,
    // which takes no picture from the strip, so the image numbers run on from 0 to 5 across the
    // gaps.
    const char* names[] = {
        "ID_VIEW_STAY_FRONT",     nullptr, "ID_FILE_RESTORE",      "ID_FILE_ENCRYPT",
        "ID_FILE_SIMPLE_ENCRYPT", nullptr, "ID_REGISTER_PASSWORD", "ID_APP_ABOUT"};
    const int images[] = {0, -1, 1, 2, 3, -1, 4, 5};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        if (names[i] == nullptr) {
            EXPECT_TRUE(entries[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(entries[i]->objectName().toStdString(), names[i]);
        EXPECT_EQ(
            entries[i]->icon().pixmap(16, 15).toImage().convertToFormat(QImage::Format_ARGB32),
            framework::ToolbarImage(images[i]).toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

TEST_F(MainWindowTest, TheToolbarsToolTipsNameTheCommandsWithoutMnemonics) {
    CMainFrame& main = StartRegistered();
    std::vector<std::string> tips;
    for (QAction* entry : main.tool_bar()->actions()) {
        if (!entry->isSeparator()) {
            tips.push_back(entry->toolTip().toStdString());
        }
    }
    // The tip is the menu text without its mnemonic and dots, for example "パスワード" from
    // "パスワード(&P)...".
    EXPECT_EQ(tips, (std::vector<std::string>{"最前面に表示", "復元", "暗号化", "簡易暗号化",
                                              "パスワード", "バージョン情報"}));
}

TEST_F(MainWindowTest, OnlyCheckedCommandsShowACheckMarkAndUncheckedOnesNoEmptyBox) {
    StartRegistered();
    struct Case {
        const char* name;
        bool checked_at_start;
    };
    const Case cases[] = {{"ID_VIEW_TOOLBAR", true},     {"ID_VIEW_STATUS_BAR", true},
                          {"ID_VIEW_STAY_FRONT", false}, {"ID_FILE_RESTORE", false},
                          {"ID_FILE_ENCRYPT", false},    {"ID_VIEW_FIXED_SIZE", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActionNamed(c.name)->isChecked(), c.checked_at_start);
        // A checkable action that is unchecked may be drawn with an empty box, so an action is
        // checkable only as long as it is checked.
        EXPECT_EQ(ActionNamed(c.name)->isCheckable(), c.checked_at_start);
    }
    Trigger("ID_VIEW_STAY_FRONT");
    EXPECT_TRUE(ActionNamed("ID_VIEW_STAY_FRONT")->isCheckable());
    // Restoring gets its check mark from the switch itself, as the mode in which drag and drop
    // first starts.
    EXPECT_TRUE(ActionNamed("ID_FILE_RESTORE")->isChecked());
    EXPECT_FALSE(ActionNamed("ID_FILE_ENCRYPT")->isCheckable());
}

TEST_F(MainWindowTest, DragAndDropModeStartsInRestoreAndComesBackToTheLastMode) {
    CMainFrame& main = StartRegistered();
    EXPECT_FALSE(main.acceptDrops());

    // No mode has been chosen yet, so the first switch has to start with restoring.
    Trigger("ID_VIEW_STAY_FRONT");
    EXPECT_EQ(Title(), "復元");
    EXPECT_EQ(main.view()->m_crText, kBlue);
    EXPECT_TRUE(Checked("ID_VIEW_STAY_FRONT"));
    EXPECT_TRUE(Checked("ID_FILE_RESTORE"));
    EXPECT_FALSE(Checked("ID_FILE_ENCRYPT"));
    EXPECT_TRUE(main.acceptDrops());
    EXPECT_TRUE(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // QWidget hides a window when its flags change, so staying on top also requires showing it
    // again. The same holds when the mode is switched off below.
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(ButtonShowsImage(res::kToolbarImageDragDrop));
    EXPECT_EQ(Label(res::IDC_DELETE_LABEL).toStdString(), "削除:確認する");
    EXPECT_EQ(Label(res::IDC_LHA_LABEL).toStdString(), "解凍:しない");

    struct Mode {
        const char* command;
        const char* title;
        QColor colour;
        const char* delete_label;
        const char* lha_label;
    };
    // The modes run through all three and end with encrypting, so that the return to the last mode
    // further down cannot be mistaken for the restore default.
    for (const Mode& m :
         {Mode{"ID_FILE_ENCRYPT", "暗号化", kRed, "削除:しない", "圧縮:しない"},
          Mode{"ID_FILE_SIMPLE_ENCRYPT", "簡易暗号化", kDarkGreen, "削除:確認する", "圧縮:しない"},
          Mode{"ID_FILE_RESTORE", "復元", kBlue, "削除:確認する", "解凍:しない"},
          Mode{"ID_FILE_ENCRYPT", "暗号化", kRed, "削除:しない", "圧縮:しない"}}) {
        SCOPED_TRACE(m.command);
        // In drag-and-drop mode a file command only selects; a dialog would be unexpected.
        ModalScript none;
        Trigger(m.command);
        // Gives a dialog that was only queued the chance to open and be recorded.
        QApplication::processEvents();
        EXPECT_TRUE(none.seen().empty());
        EXPECT_EQ(Title(), m.title);
        EXPECT_EQ(main.view()->m_crText, m.colour);
        EXPECT_EQ(main.view()->palette().color(QPalette::Text), m.colour);
        // Only the text colour follows the mode; the background stays the same grey.
        EXPECT_EQ(main.view()->palette().color(QPalette::Window), QColor(192, 192, 192));
        EXPECT_EQ(Label(res::IDC_DELETE_LABEL).toStdString(), m.delete_label);
        EXPECT_EQ(Label(res::IDC_LHA_LABEL).toStdString(), m.lha_label);
        // Exactly the chosen command may be checked, so the check mark of the previous mode has to
        // go.
        for (const char* other : {"ID_FILE_RESTORE", "ID_FILE_ENCRYPT", "ID_FILE_SIMPLE_ENCRYPT"}) {
            EXPECT_EQ(Checked(other), std::string(other) == m.command) << other;
        }
    }

    // Switching off resets the title, colour, labels, picture and check marks, but not the
    // remembered command.
    Trigger("ID_VIEW_STAY_FRONT");
    EXPECT_EQ(Title(), "Morvik");
    EXPECT_EQ(main.view()->m_crText, kBlack);
    EXPECT_TRUE(Label(res::IDC_DELETE_LABEL).isEmpty());
    EXPECT_TRUE(Label(res::IDC_LHA_LABEL).isEmpty());
    EXPECT_FALSE(main.acceptDrops());
    EXPECT_FALSE(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(ButtonShowsImage(0));
    for (const char* name :
         {"ID_VIEW_STAY_FRONT", "ID_FILE_RESTORE", "ID_FILE_ENCRYPT", "ID_FILE_SIMPLE_ENCRYPT"}) {
        EXPECT_FALSE(Checked(name)) << name;
    }
    // The last command survives although its flag is off, and the next switch picks it up.
    EXPECT_EQ(main.state().m_nCurrentCommand, res::ID_FILE_ENCRYPT);

    Trigger("ID_VIEW_STAY_FRONT");
    EXPECT_EQ(Title(), "暗号化");
    EXPECT_TRUE(Checked("ID_FILE_ENCRYPT"));
    EXPECT_EQ(main.view()->m_crText, kRed);
}

TEST_F(MainWindowTest, LabelsFollowTheStoredOptionsAndLeaveThemselvesForUnknownValues) {
    // DELANGOFILE 5 is no known delete rule for restoring and LHAMODE 2 no known compression mode,
    // so both lead to an unchanged label. DELORGFILE 1 is valid and applies to simple encrypting.
    Write("DEFAULT", "DELANGOFILE", "5");
    Write("DEFAULT", "LHA-A", "1");
    Write("DEFAULT", "LHAMODE", "2");
    Write("DEFAULT", "DELORGFILE", "1");
    StartRegistered();
    Trigger("ID_VIEW_STAY_FRONT");
    // Nothing was shown before, so leaving the label unchanged means that it stays empty.
    EXPECT_TRUE(Label(res::IDC_DELETE_LABEL).isEmpty());
    EXPECT_EQ(Label(res::IDC_LHA_LABEL).toStdString(), "解凍:しない");
    Trigger("ID_FILE_SIMPLE_ENCRYPT");
    EXPECT_EQ(Label(res::IDC_DELETE_LABEL).toStdString(), "削除:する");
    // The unknown mode leaves the text from restoring in place, even though this command
    // compresses.
    EXPECT_EQ(Label(res::IDC_LHA_LABEL).toStdString(), "解凍:しない");
    Trigger("ID_FILE_ENCRYPT");
    EXPECT_EQ(Label(res::IDC_DELETE_LABEL).toStdString(), "削除:しない");
    EXPECT_EQ(Label(res::IDC_LHA_LABEL).toStdString(), "解凍:しない");
    Trigger("ID_FILE_RESTORE");
    // The unknown rule 5 applies again, and this time the text left over is the one from
    // encrypting.
    EXPECT_EQ(Label(res::IDC_DELETE_LABEL).toStdString(), "削除:しない");
}

TEST_F(MainWindowTest, OkInAnOptionDialogFillsTheLabelsEvenWithDragAndDropOff) {
    CMainFrame& main = StartRegistered();
    {
        // The block ends the script's life before the next one is created for the following
        // dialog.
        ModalScript script;
        script.Then(Act([](framework::TemplateDialog& dialog) {
            dialog.ItemAs<QRadioButton>(res::IDC_DELETE_ENCRYPTED)->click();
            dialog.ItemAs<QRadioButton>(res::IDC_KEEP_ORIGINAL)->click();
            dialog.ItemAs<QAbstractButton>(res::IDOK)->click();
        }));
        Trigger("ID_OPTION_DELETE");
        EXPECT_EQ(script.seen(), std::vector<std::string>{"CDeleteOptionsDlg"});
    }
    EXPECT_EQ(main.state().m_nDeleteEncrypted, 1);
    EXPECT_EQ(main.state().m_nDeleteOriginal, 0);
    // Drag and drop was never switched on, yet the labels are filled, with the texts for
    // restoring.
    EXPECT_EQ(Label(res::IDC_DELETE_LABEL).toStdString(), "削除:する");
    EXPECT_EQ(Label(res::IDC_LHA_LABEL).toStdString(), "解凍:しない");
    {
        ModalScript script;
        script.Then(Act([](framework::TemplateDialog& dialog) {
            dialog.ItemAs<QCheckBox>(res::IDC_LHA_EXTRACT)->click();
            dialog.ItemAs<QAbstractButton>(res::IDOK)->click();
        }));
        Trigger("ID_OPTION_COMPRESS");
        EXPECT_EQ(script.seen(), std::vector<std::string>{"CCompressOptionsDlg"});
    }
    EXPECT_EQ(main.state().m_nLhaExtract, 1);
    EXPECT_EQ(Label(res::IDC_LHA_LABEL).toStdString(), "解凍:する");
    // Only the dialogs' Save buttons write the settings.
    EXPECT_EQ(Setting("DEFAULT", "DELANGOFILE"), "(missing)");
    EXPECT_EQ(Setting("DEFAULT", "LHA-X"), "(missing)");
    {
        ModalScript script;
        script.Then(Act([](framework::TemplateDialog& dialog) {
            dialog.ItemAs<QRadioButton>(res::IDC_ASK_ENCRYPTED)->click();
            // The dialog is left without OK, so the choice just clicked must not reach the state,
            // which stays at 1.
            dialog.reject();
        }));
        Trigger("ID_OPTION_DELETE");
    }
    EXPECT_EQ(main.state().m_nDeleteEncrypted, 1);
    // Switching on and off again clears the labels that the option dialogs had filled.
    Trigger("ID_VIEW_STAY_FRONT");
    Trigger("ID_VIEW_STAY_FRONT");
    EXPECT_TRUE(Label(res::IDC_DELETE_LABEL).isEmpty());
    EXPECT_TRUE(Label(res::IDC_LHA_LABEL).isEmpty());
}

TEST_F(MainWindowTest, ANewRegistrationReachesTheSettingsButNotTheRunningOwnerCode) {
    CMainFrame& main = StartRegistered();
    ModalScript script;
    // A code is already stored from the start, so the new password brings a question about
    // overwriting it, answered with Yes.
    script.Then(TypeAndOk(res::IDC_PASSWORD, QStringLiteral("newpass1"))).Then(Press(res::IDYES));
    Trigger("ID_REGISTER_PASSWORD");
    EXPECT_EQ(script.seen(), (std::vector<std::string>{"CPasswordRegisterDlg",
                                                       "box: " + Utf8(res::IDS_OVERWRITE_CODE)}));
    EXPECT_EQ(Setting("PUBCODE LIST", "OWNER"), CodeOf("newpass1"));
    // The frame keeps the code it had at the start, although the settings now hold the new one.
    EXPECT_EQ(main.state().m_strOwnerCode, CodeOf("hello1"));
}

TEST_F(MainWindowTest, TheAboutBoxShowsTheStoredCode) {
    StartRegistered();
    std::string shown;
    ModalScript script;
    script.Then(Act([&shown](framework::TemplateDialog& dialog) {
        // The text is copied out while the dialog is open, since its widgets cannot be relied on
        // afterwards.
        shown = dialog.ItemAs<QLineEdit>(res::IDC_OWNER_CODE)->text().toStdString();
        dialog.reject();
    }));
    Trigger("ID_APP_ABOUT");
    EXPECT_EQ(script.seen(), std::vector<std::string>{"CAboutDlg"});
    EXPECT_EQ(shown, CodeOf("hello1"));
}

TEST_F(MainWindowTest, FixedWindowSizeChangesNothing) {
    CMainFrame& main = StartRegistered();
    const QRect before = main.frameGeometry();
    const Qt::WindowFlags flags = main.windowFlags();
    Trigger("ID_VIEW_FIXED_SIZE");
    EXPECT_EQ(main.frameGeometry(), before);
    EXPECT_EQ(main.windowFlags(), flags);
    EXPECT_FALSE(Checked("ID_VIEW_FIXED_SIZE"));
    // Resizing must still work after the command: 30 more pixels inside are 30 more outside, as
    // the frame keeps its thickness.
    main.resize(main.width() + 30, main.height() + 20);
    EXPECT_EQ(main.frameGeometry().width(), before.width() + 30);
}

TEST_F(MainWindowTest, HidingAndShowingABarShrinksAndGrowsTheWindowByItsHeight) {
    CMainFrame& main = StartRegistered();
    const int height = main.height();
    const QSize view = main.view()->size();
    // The height has to be read now, because the window has no toolbar to ask once it is hidden.
    const int tool_bar = main.tool_bar()->height();
    Trigger("ID_VIEW_TOOLBAR");
    EXPECT_EQ(main.tool_bar(), nullptr);
    EXPECT_FALSE(Checked("ID_VIEW_TOOLBAR"));
    // The window gives up exactly the bar's height, which leaves the view's own size untouched.
    EXPECT_EQ(main.height(), height - tool_bar);
    Trigger("ID_VIEW_TOOLBAR");
    ASSERT_NE(main.tool_bar(), nullptr);
    EXPECT_TRUE(Checked("ID_VIEW_TOOLBAR"));
    EXPECT_EQ(main.height(), height);
    // The layout is settled by queued events, so the view's size is only reliable after they have
    // run.
    QApplication::processEvents();
    EXPECT_EQ(main.view()->size(), view);

    const int status_bar = main.status_bar()->height();
    Trigger("ID_VIEW_STATUS_BAR");
    EXPECT_EQ(main.status_bar(), nullptr);
    EXPECT_FALSE(Checked("ID_VIEW_STATUS_BAR"));
    EXPECT_EQ(main.height(), height - status_bar);
    Trigger("ID_VIEW_STATUS_BAR");
    // Stops the test here if the bar did not come back, as the pane is read from it below.
    ASSERT_NE(main.status_bar(), nullptr);
    EXPECT_EQ(main.height(), height);
    EXPECT_EQ(main.status_bar()->PaneWidth(), main.frameGeometry().width() - 22);
    QApplication::processEvents();
    EXPECT_EQ(main.view()->size(), view);
}

TEST_F(MainWindowTest, ARecreatedToolbarShowsImageZeroUntilTheNextModeSwitch) {
    StartRegistered();
    Trigger("ID_VIEW_STAY_FRONT");
    EXPECT_TRUE(ButtonShowsImage(res::kToolbarImageDragDrop));
    Trigger("ID_VIEW_TOOLBAR");
    Trigger("ID_VIEW_TOOLBAR");
    // The new toolbar starts with the first image although the mode is still on; the check mark,
    // in contrast, is right at once.
    EXPECT_TRUE(ButtonShowsImage(0));
    EXPECT_TRUE(Checked("ID_VIEW_STAY_FRONT"));
    // One switch turns the mode off and the next turns it on again, which sets the picture anew.
    Trigger("ID_VIEW_STAY_FRONT");
    Trigger("ID_VIEW_STAY_FRONT");
    EXPECT_TRUE(ButtonShowsImage(res::kToolbarImageDragDrop));
}

TEST_F(MainWindowTest, ThePaneIsAlways22PixelsNarrowerThanTheWindow) {
    CMainFrame& main = StartRegistered();
    // The width given here is the inner one, while the pane is measured against the outer width:
    // an outer width of 260 makes a pane of 238.
    for (const int width : {150, 260, 400}) {
        main.resize(width, main.height());
        EXPECT_EQ(main.status_bar()->PaneWidth(), main.frameGeometry().width() - 22);
    }
}

TEST_F(MainWindowTest, TheStatusPaneNeverKeepsTheWindowFromShrinking) {
    CMainFrame& main = StartRegistered();
    // Four times the idle text is far wider than the sizes below, so a pane that claimed room for
    // its whole text would stop the window from shrinking.
    main.status_bar()->SetPaneText(QStringLiteral("作成先を指定して下さい。").repeated(4));
    main.resize(600, main.height());
    QApplication::processEvents();
    for (const int width : {400, 190, 150}) {
        SCOPED_TRACE(width);
        main.resize(width, main.height());
        QApplication::processEvents();
        // The window must reach the exact width asked for, with no minimum imposed by the text.
        EXPECT_EQ(main.width(), width);
        EXPECT_EQ(main.status_bar()->PaneWidth(), main.frameGeometry().width() - 22);
        // The pane shows what fits of its text, shortened in the middle.
        EXPECT_LE(
            main.status_bar()->fontMetrics().horizontalAdvance(main.status_bar()->ShownText()),
            main.status_bar()->width());
    }
}

TEST_F(MainWindowTest, AWindowClosedWhileMaximizedStoresItsNormalSizeAndComesBackToIt) {
    CMainFrame& main = StartRegistered();
    // resize sets the inner size. Outer minus inner size is the frame's thickness, and taking it
    // off 230 by 310 makes the outer size come out at exactly those numbers.
    main.resize(QSize(230, 310) - (main.frameGeometry().size() - main.size()));
    QApplication::processEvents();
    main.showMaximized();
    QApplication::processEvents();
    // Makes sure that the window really grew; otherwise the size checks below would prove nothing.
    ASSERT_GT(main.frameGeometry().width(), 230);
    main.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(main.frameGeometry().size(), QSize(230, 310));
    main.showMaximized();
    QApplication::processEvents();
    ASSERT_GT(main.frameGeometry().width(), 230);
    EXPECT_TRUE(main.close());
    // The size stored is the one from before maximizing. Both keys are in the section DEFAUTL,
    // while the other settings here use DEFAULT, so the spelling matters.
    EXPECT_EQ(Setting("DEFAUTL", "WX"), "230");
    EXPECT_EQ(Setting("DEFAUTL", "WY"), "310");
}

TEST_F(MainWindowTest, ClosingStoresTheOuterSizeHeightFirstAndTheNextStartUsesIt) {
    struct Case {
        const char* name;
        bool minimized;
        bool by_menu;
    };
    // Closing the window, closing it while minimized and the menu's exit command must all store
    // the same size.
    for (const Case& c : {Case{"closed", false, false}, Case{"minimized", true, false},
                          Case{"exit command", false, true}}) {
        SCOPED_TRACE(c.name);
        CMainFrame& main = StartRegistered();
        // The stored size is the outer one, frame included.
        main.resize(QSize(230, 310) - (main.frameGeometry().size() - main.size()));
        ASSERT_EQ(main.frameGeometry().size(), QSize(230, 310));
        if (c.minimized) {
            // A minimized window still has to store its normal size, so the expected numbers below
            // do not change.
            main.showMinimized();
        }
        if (c.by_menu) {
            Trigger("ID_APP_EXIT");
        } else {
            EXPECT_TRUE(main.close());
        }
        EXPECT_FALSE(main.isVisible());
        EXPECT_EQ(Setting("DEFAUTL", "WY"), "310");
        EXPECT_EQ(Setting("DEFAUTL", "WX"), "230");
        const std::string text = SettingsText();
        // Compares positions in the file's text, because the order of the two lines matters too:
        // height first.
        EXPECT_LT(text.find("WY="), text.find("WX="));
        // Ends the first run completely, so that the second can get the size only from the
        // settings file.
        app.reset();
        CMainFrame& again = StartRegistered();
        EXPECT_EQ(again.frameGeometry().size(), QSize(230, 310));
        app.reset();
        // The next case must find no stored size, or it could pass with the one left by this case.
        std::filesystem::remove(settings_path());
    }
}

// Builds the data that a file manager would hand over in a drag. An entry containing "://" is
// taken as a complete address, and anything else as a local path.
std::unique_ptr<QMimeData> UriList(const std::vector<std::string>& paths) {
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& path : paths) {
        urls << (path.find("://") != std::string::npos
                     ? QUrl(QString::fromStdString(path))
                     : QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    mime->setUrls(urls);
    return mime;
}

// Sends one drag-enter event and reports the window's answer. The event keeps only a pointer to
// the data, so the data has to live until the answer has been read.
bool DragEnterAccepted(QWidget& target, const std::vector<std::string>& paths) {
    const std::unique_ptr<QMimeData> mime = UriList(paths);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime.get(), Qt::LeftButton,
                          Qt::NoModifier);
    // The event starts out refused, so a true result can only come from an explicit acceptance.
    enter.ignore();
    QApplication::sendEvent(&target, &enter);
    return enter.isAccepted();
}

TEST_F(MainWindowTest, DropsAreAcceptedOnlyInDragAndDropModeAndOnlyLocalFiles) {
    CMainFrame& main = StartRegistered();
    const std::string file = dir / "a.txt";
    std::ofstream(file) << "a";
    EXPECT_FALSE(DragEnterAccepted(main, {file}));
    Trigger("ID_VIEW_STAY_FRONT");
    EXPECT_TRUE(DragEnterAccepted(main, {file}));
    // A remote address is refused even while the mode is on, since only local files can be
    // processed.
    EXPECT_FALSE(DragEnterAccepted(main, {"https://example.org/a.txt"}));
    // Switching the mode off must end the acceptance again for the very file that was taken
    // before.
    Trigger("ID_VIEW_STAY_FRONT");
    EXPECT_FALSE(DragEnterAccepted(main, {file}));
}

}  // namespace
}  // namespace morvik::testing
