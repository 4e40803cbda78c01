/*
 * Drives the folder list and the volume box of a running application and checks that a move
 * reaches the path label, the process's current directory and the PATH setting together. A test
 * first writes PATH, and sometimes replaces the volume list, and only then starts the application,
 * because its first view depends on both. After that it selects rows, sends keys or calls a
 * handler, and reads the result back from the widgets and the settings. Where dialogs are
 * expected, a ModalScript answers them in order and records what appeared.
 */
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QtTest/QTest>

#include "app_fixture.h"
#include "shell/file_browser_view.h"

namespace morvik::testing {
namespace {

namespace fs = std::filesystem;
using shell::CFrmVwDlg;

// Every test gets a folder "tree" with the subfolders a and b, a hidden folder and a plain file. A
// listing of it must show only [a] and [b] after the parent entry, and a in turn holds just
// [deeper].
class FileBrowserTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        tree = dir / "tree";
        for (const char* sub : {"tree/b", "tree/a", "tree/.hidden", "tree/a/deeper"}) {
            fs::create_directories(dir.path() / sub);
        }
        std::ofstream(dir / "tree/file.txt") << "x";
    }
    CFrmVwDlg& view() { return *app->main_frame()->view(); }
    // Returns the row texts from top to bottom, brackets included, so that one comparison covers
    // content, order and the parent entry.
    std::vector<std::string> Entries() {
        std::vector<std::string> entries;
        QListWidget* list = view().directory_list();
        for (int i = 0; i < list->count(); ++i) {
            entries.push_back(list->item(i)->text().toStdString());
        }
        return entries;
    }
    // ASSERT_EQ can only be used in a function returning void, and a failure leaves this helper
    // before the current row changes. The exact match needs the brackets, as in "[a]".
    void Select(const std::string& entry) {
        const QList<QListWidgetItem*> found =
            view().directory_list()->findItems(QString::fromStdString(entry), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry;
        view().directory_list()->setCurrentItem(found.front());
    }
    void DoubleClick(const std::string& entry) {
        Select(entry);
        // Emitting the signal stands in for the mouse, so no row has to be visible or hit at a
        // position.
        emit view().directory_list()->itemDoubleClicked(view().directory_list()->currentItem());
    }
    // sendEvent delivers at once, so the event can live on the stack and its accepted flag is
    // final when it is read.
    bool PressSpace() {
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(view().directory_list(), &space);
        return space.isAccepted();
    }
    // The current directory belongs to the whole process, so this shows the effect of a move
    // outside the widgets.
    std::string Current() { return fs::current_path().string(); }
    std::string SelectedVolume() { return view().volume_box()->currentText().toStdString(); }

    std::string tree;
};

TEST_F(FileBrowserTest, WithoutPathTheViewShowsTheCurrentDirectory) {
    // The subfolder must exist before the start, since the first listing is checked right after
    // it.
    fs::create_directory(dir.path() / "work" / "sub");
    StartRegistered();
    EXPECT_EQ(view().PathLabel(), work_dir());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"[..]", "[sub]"}));
    EXPECT_EQ(SelectedVolume(), dir.path().string());
    EXPECT_EQ(Current(), work_dir());
}

// The label is narrow; a long path shows its start and the directory's own name at its end,
// and the commands still get the whole path.
TEST_F(FileBrowserTest, ALongPathShowsItsEndAndStaysWholeForTheCommands) {
    const std::string deep = tree + "/" + std::string(60, 'd') + "/the_last_directory";
    fs::create_directories(deep);
    Write("DEFAULT", "PATH", deep);
    StartRegistered();
    EXPECT_EQ(view().PathLabel(), deep);
    // LabelText gives the text as displayed, while PathLabel above gives the whole path that
    // commands work with.
    const std::string shown = view().LabelText(res::IDC_PATH_LABEL).toStdString();
    EXPECT_LT(shown.size(), deep.size());
    // Only a short head and tail are required, because the number of characters that fit depends
    // on the font.
    EXPECT_TRUE(shown.ends_with("directory")) << shown;
    EXPECT_TRUE(shown.starts_with(deep.substr(0, 3))) << shown;
}

TEST_F(FileBrowserTest, PathBecomesCurrentAndItsSubdirectoriesAreListedSorted) {
    Write("DEFAULT", "PATH", tree);
    StartRegistered();
    EXPECT_EQ(view().PathLabel(), tree);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"[..]", "[a]", "[b]"}));
    EXPECT_EQ(Current(), tree);
    EXPECT_EQ(SelectedVolume(), dir.path().string());
    const auto* label = qobject_cast<QLabel*>(view().findChildren<QLabel*>().front());
    ASSERT_NE(label, nullptr);
}

TEST_F(FileBrowserTest, TheRootHasNoParentEntry) {
    Write("DEFAULT", "PATH", "/");
    StartRegistered();
    EXPECT_EQ(view().PathLabel(), "/");
    // front() on an empty vector is undefined, so the list has to be checked first. What the root
    // contains differs between machines, hence only the first row is compared.
    ASSERT_FALSE(Entries().empty());
    EXPECT_NE(Entries().front(), "[..]");
    EXPECT_EQ(SelectedVolume(), "/");
}

TEST_F(FileBrowserTest, AMissingPathOnAGoodVolumeFallsBackSilently) {
    Write("DEFAULT", "PATH", dir / "gone/away");
    Register("hello1");
    ModalScript script;
    script.Then(TypeAndOk(res::IDC_PASSWORD, QStringLiteral("hello1")));
    ASSERT_TRUE(Start(script));
    // Lets queued work run, so that a message box opened late would still be recorded.
    QApplication::processEvents();
    EXPECT_EQ(script.seen(), std::vector<std::string>{"CStartupPasswordDlg"});
    EXPECT_EQ(view().PathLabel(), work_dir());
}

TEST_F(FileBrowserTest, AnUnreadableVolumeIsReportedWithRetryAndCancelFallsBack) {
    // This folder is never created: the volume is offered in the box, but its root cannot be read.
    // That is what separates this case from a missing folder on a readable volume, which brings no
    // message.
    const std::string removable = dir / "removable";
    volumes.list = [this, removable] {
        return std::vector<std::string>{"/", dir.path().string(), removable};
    };
    Write("DEFAULT", "PATH", removable + "/docs");
    Register("hello1");
    ModalScript script;
    // The script records a message box as "box: " plus its text, and a dialog by its class name.
    const std::string message = "box: ドライブ \"" + removable + "\" にアクセスできません。";
    // The first failure is answered with Retry, which fails again and shows the same message.
    // Cancel then ends the attempts, so the message is expected twice.
    script.Then(TypeAndOk(res::IDC_PASSWORD, QStringLiteral("hello1")))
        .Then(Press(res::IDRETRY))
        .Then(Press(res::IDCANCEL));
    ASSERT_TRUE(Start(script));
    QApplication::processEvents();
    EXPECT_EQ(script.seen(), (std::vector<std::string>{"CStartupPasswordDlg", message, message}));
    EXPECT_EQ(view().PathLabel(), work_dir());
    // Both "/" and the temporary directory contain the work folder; the deeper root is the one
    // selected.
    EXPECT_EQ(SelectedVolume(), dir.path().string());
    EXPECT_EQ(view().volume_box()->count(), 3);
}

TEST_F(FileBrowserTest, DoubleClickingTheParentMovesUpAndStoresPath) {
    Write("DEFAULT", "PATH", tree + "/a");
    StartRegistered();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"[..]", "[deeper]"}));
    DoubleClick("[..]");
    EXPECT_EQ(view().PathLabel(), tree);
    EXPECT_EQ(Current(), tree);
    // The setting is read while the application still runs, so PATH has to be stored with the move
    // and not at exit.
    EXPECT_EQ(Setting("DEFAULT", "PATH"), tree);
    DoubleClick("[b]");
    EXPECT_EQ(Setting("DEFAULT", "PATH"), tree + "/b");
    EXPECT_EQ(Entries(), std::vector<std::string>{"[..]"});
}

TEST_F(FileBrowserTest, SpaceEntersTheSelectedDirectoryAndDoesNothingWithoutSelection) {
    Write("DEFAULT", "PATH", tree);
    StartRegistered();
    // In Qt this drops the selection but not a current item, so the space key has to go by what is
    // selected.
    view().directory_list()->clearSelection();
    EXPECT_FALSE(view().OnSpaceKey());
    EXPECT_EQ(view().PathLabel(), tree);
    Select("[a]");
    EXPECT_TRUE(PressSpace());
    EXPECT_EQ(view().PathLabel(), tree + "/a");
    EXPECT_EQ(Setting("DEFAULT", "PATH"), tree + "/a");
}

TEST_F(FileBrowserTest, ADirectoryRemovedMeanwhileIsIgnoredWithoutAWord) {
    Write("DEFAULT", "PATH", tree);
    StartRegistered();
    fs::remove_all(dir.path() / "tree" / "b");
    ModalScript none;
    // No events have run since the removal, so [b] is still a row and can be double-clicked
    // although its folder is gone.
    DoubleClick("[b]");
    QApplication::processEvents();
    EXPECT_TRUE(none.seen().empty());
    EXPECT_EQ(view().PathLabel(), tree);
    EXPECT_EQ(Setting("DEFAULT", "PATH"), tree);
    // The folder's change reaches the list too.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Entries() == std::vector<std::string>{"[..]", "[a]"};
        },
        5000));
}

TEST_F(FileBrowserTest, TheVolumeBoxShowsARootWholeOrShortenedInTheMiddleWithATip) {
    const std::string long_root =
        (dir.path() / "a-volume-with-a-long-name" / "mounted-here").string();
    fs::create_directories(long_root);
    volumes.list = [long_root] { return std::vector<std::string>{"/", "/media/usb", long_root}; };
    Write("DEFAULT", "PATH", long_root);
    StartRegistered();
    QComboBox* box = view().volume_box();
    for (int i = 0; i < box->count(); ++i) {
        SCOPED_TRACE(i);
        // The item keeps the whole root as its text; only the closed box shortens what it paints.
        EXPECT_EQ(box->itemData(i, Qt::ToolTipRole).toString(), box->itemText(i));
    }
    ASSERT_EQ(SelectedVolume(), long_root);
    EXPECT_EQ(box->toolTip().toStdString(), long_root);
    const QString shown = view().VolumeBoxShownText();
    // U+2026 is the ellipsis. With the "/" at the start and the last letter of "mounted-here" at
    // the end, the cut must lie in the middle.
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("e"))) << shown.toStdString();
    // The opened list must be wide enough for the whole root, even though the closed box is not.
    EXPECT_GE(box->view()->minimumWidth(),
              box->fontMetrics().horizontalAdvance(QString::fromStdString(long_root)));
    // A short root fits whole.
    box->setCurrentIndex(0);
    EXPECT_EQ(view().VolumeBoxShownText(), QStringLiteral("/"));
}

TEST_F(FileBrowserTest, EnterEntersTheSelectedDirectoryLikeSpace) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        // The first round stores tree/a as PATH, so the second has to write the starting folder
        // again.
        Write("DEFAULT", "PATH", tree);
        StartRegistered();
        Select("[a]");
        QKeyEvent enter(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(view().directory_list(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(view().PathLabel(), tree + "/a");
        EXPECT_EQ(Entries(), (std::vector<std::string>{"[..]", "[deeper]"}));
        // The running application must be gone before the next round starts another one.
        app.reset();
    }
}

TEST_F(FileBrowserTest, NamesAreSortedAsThePersonReadsThemRegardlessOfCase) {
    const std::string names = dir / "names";
    for (const char* sub : {"beta", "Alpha", "alpha2", "Gamma", "delta"}) {
        fs::create_directories(names + "/" + sub);
    }
    Write("DEFAULT", "PATH", names);
    StartRegistered();
    // Plain byte order would give Alpha, Gamma, alpha2, beta, delta; here capitals do not count.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"[..]", "[Alpha]", "[alpha2]", "[beta]",
                                                   "[delta]", "[Gamma]"}));
}

TEST_F(FileBrowserTest, F5AndAChangeOfTheShownFolderListItAgainKeepingTheSelection) {
    Write("DEFAULT", "PATH", tree);
    StartRegistered();
    Select("[b]");
    fs::create_directory(dir.path() / "tree" / "c");
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // The new row is expected directly after the key, without waiting for a notice about the
    // changed folder.
    QApplication::sendEvent(view().directory_list(), &f5);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"[..]", "[a]", "[b]", "[c]"}));
    EXPECT_EQ(view().directory_list()->currentItem()->text().toStdString(), "[b]");
    // [aa] sorts in before [b] and moves it from row 2 to row 3, so the selection has to be kept
    // by name, not by row number. No key is sent this time.
    fs::create_directory(dir.path() / "tree" / "aa");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Entries() == std::vector<std::string>{"[..]", "[a]", "[aa]", "[b]", "[c]"};
        },
        5000));
    EXPECT_EQ(view().directory_list()->currentItem()->text().toStdString(), "[b]");
    EXPECT_EQ(view().PathLabel(), tree);
}

TEST_F(FileBrowserTest, TheShownDirectoryRemovedMeanwhileStillLetsTheParentBeReached) {
    Write("DEFAULT", "PATH", tree + "/a");
    StartRegistered();
    fs::remove_all(dir.path() / "tree" / "a");
    // The process's current directory no longer exists here, so the parent has to be derived from
    // the known path.
    DoubleClick("[..]");
    EXPECT_EQ(view().PathLabel(), tree);
    EXPECT_EQ(Setting("DEFAULT", "PATH"), tree);
}

TEST_F(FileBrowserTest, ChoosingAVolumeListsItsRootAndAFailureOffersRetryAndCancel) {
    const std::string gone = dir / "unplugged";
    volumes.list = [this, gone] {
        return std::vector<std::string>{"/", dir.path().string(), gone};
    };
    Write("DEFAULT", "PATH", tree);
    StartRegistered();
    ModalScript script;
    script.Then(Press(res::IDRETRY)).Then(Press(res::IDCANCEL));
    view().volume_box()->setCurrentIndex(2);
    // The handler is called directly with the row. One failed try plus one failed retry makes two
    // messages, and Cancel ends it.
    view().OnSelChangeDrive(2);
    const std::string message = "box: ドライブ変更に失敗しました。";
    EXPECT_EQ(script.seen(), (std::vector<std::string>{message, message}));
    // After Cancel the box returns to the volume of the folder still shown, and neither the list
    // nor PATH changes.
    EXPECT_EQ(SelectedVolume(), dir.path().string());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"[..]", "[a]", "[b]"}));
    EXPECT_EQ(Setting("DEFAULT", "PATH"), tree);

    view().volume_box()->setCurrentIndex(0);
    view().OnSelChangeDrive(0);
    EXPECT_EQ(view().PathLabel(), "/");
    EXPECT_EQ(Current(), "/");
    EXPECT_EQ(SelectedVolume(), "/");
    EXPECT_EQ(Setting("DEFAULT", "PATH"), "/");
}

}  // namespace
}  // namespace morvik::testing
