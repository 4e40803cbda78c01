// The window's side of the commands' dialogs: what happens around every box, whichever command
// opened it.

#include "shell/qt_user_interface.h"

#include <QEvent>
#include <QFileDialog>
#include <QtTest/QTest>

#include "app_fixture.h"

namespace morvik::testing {
namespace {

// Counts the paint events that a widget receives.
class PaintCounter final : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

struct BoxCase {
    const char* name;
    std::function<void(files::UserInterface&)> open;
};

// Every message box and dialog that a command can open.
std::vector<BoxCase> EveryBox() {
    return {
        {"Notice", [](files::UserInterface& u) { u.Notice("notice"); }},
        {"Question", [](files::UserInterface& u) { u.Question("question"); }},
        {"StopNotice", [](files::UserInterface& u) { u.StopNotice("stop"); }},
        {"FileErrorNotice", [](files::UserInterface& u) { u.FileErrorNotice("/a", "reason"); }},
        {"OpenFile",
         [](files::UserInterface& u) { u.OpenFile(files::FileToOpen::kToRestore, ""); }},
        {"RecipientDialog",
         [](files::UserInterface& u) {
             files::RecipientDialogData dialog{"a.txt", ""};
             u.RunRecipientDialog(dialog);
         }},
        {"ArchiveNameDialog",
         [](files::UserInterface& u) {
             files::ArchiveNameDialogData dialog;
             u.RunArchiveNameDialog(dialog, "");
         }},
    };
}

// The main window is painted after every message box and dialog, before the answer goes back
// to the work: no trace of the box stays on the window while the work goes on.
TEST(QtUserInterface, RepaintsTheMainWindowAfterEveryBoxBeforeTheAnswerReturns) {
    QWidget window;
    window.resize(320, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    shell::StatusBar* no_status_bar = nullptr;
    shell::QtUserInterface ui(window, no_status_bar);
    PaintCounter counter;
    window.installEventFilter(&counter);

    for (const BoxCase& box : EveryBox()) {
        int paints_while_open = -1;
        ModalScript script;
        script.Then([&](QWidget* modal) {
            paints_while_open = counter.paints;
            Cancel()(modal);
        });
        box.open(ui);
        EXPECT_TRUE(script.all_steps_used()) << box.name;
        EXPECT_GT(counter.paints, paints_while_open) << box.name;
    }
}

// While a command works the wait cursor shows; while one of its boxes waits for the person,
// the normal cursor does, and the wait cursor comes back when the box is answered.
TEST(QtUserInterface, TheWaitCursorShowsWhileWorkRunsButNotWhileABoxWaits) {
    QWidget window;
    window.show();
    shell::StatusBar* no_status_bar = nullptr;
    shell::QtUserInterface ui(window, no_status_bar);
    ASSERT_EQ(OverriddenCursor(), std::nullopt);
    ui.BeginWork();
    for (const BoxCase& box : EveryBox()) {
        EXPECT_EQ(OverriddenCursor(), Qt::WaitCursor) << box.name;
        std::optional<Qt::CursorShape> while_open = Qt::WaitCursor;
        ModalScript script;
        script.Then([&](QWidget* modal) {
            while_open = OverriddenCursor();
            Cancel()(modal);
        });
        box.open(ui);
        EXPECT_TRUE(script.all_steps_used()) << box.name;
        EXPECT_EQ(while_open, Qt::ArrowCursor) << box.name;
        EXPECT_EQ(OverriddenCursor(), Qt::WaitCursor) << box.name;
    }
    ui.EndWork();
    EXPECT_EQ(OverriddenCursor(), std::nullopt);

    // Outside a command a box leaves the cursor alone.
    std::optional<Qt::CursorShape> while_open = Qt::WaitCursor;
    ModalScript script;
    script.Then([&](QWidget* modal) {
        while_open = OverriddenCursor();
        Cancel()(modal);
    });
    ui.Notice("notice");
    EXPECT_EQ(while_open, std::nullopt);
    EXPECT_EQ(OverriddenCursor(), std::nullopt);
}

// Work left running when the window goes leaves no wait cursor behind.
TEST(QtUserInterface, GoingAwayEndsTheWaitCursor) {
    QWidget window;
    shell::StatusBar* no_status_bar = nullptr;
    {
        shell::QtUserInterface ui(window, no_status_bar);
        ui.BeginWork();
        ASSERT_EQ(OverriddenCursor(), Qt::WaitCursor);
    }
    EXPECT_EQ(OverriddenCursor(), std::nullopt);
}

struct FileDialogCase {
    files::FileToOpen which;
    int title;
    QStringList filters;
};

// The core says which file it asks for; the window gives the dialog its title and filter.
TEST(QtUserInterface, TheFileDialogTakesTitleAndFilterFromWhatIsAskedFor) {
    QWidget window;
    window.show();
    shell::StatusBar* no_status_bar = nullptr;
    shell::QtUserInterface ui(window, no_status_bar);
    const QStringList encrypt = {QStringLiteral("AllFiles (*.*)"),
                                 QStringLiteral("TextFiles (*.TXT)"),
                                 QStringLiteral("LogFiles (*.log)")};
    const std::vector<FileDialogCase> cases = {
        {files::FileToOpen::kToEncrypt, res::IDS_SELECT_FILE_TO_ENCRYPT, encrypt},
        {files::FileToOpen::kToSimpleEncrypt, res::IDS_SELECT_FILE_TO_SIMPLE_ENCRYPT, encrypt},
        {files::FileToOpen::kToRestore,
         res::IDS_SELECT_FILE_TO_RESTORE,
         {QStringLiteral("暗号化Files (*.AN)"), QStringLiteral("AllFiles (*.*)")}},
    };
    for (const FileDialogCase& c : cases) {
        QString title;
        QStringList filters;
        ModalScript script;
        script.Then([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                title = dialog->windowTitle();
                filters = dialog->nameFilters();
            }
            Cancel()(modal);
        });
        EXPECT_FALSE(ui.OpenFile(c.which, ""));
        EXPECT_EQ(title, framework::ResourceString(c.title));
        EXPECT_EQ(filters, c.filters);
    }
}

}  // namespace
}  // namespace morvik::testing
