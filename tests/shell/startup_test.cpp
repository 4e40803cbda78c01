/*
 * Starts the whole application with scripted answers to its modal boxes and then checks which
 * boxes came up, whether a main window exists and what the settings hold. A test prepares the
 * settings first, queues its ModalScript next and calls Start last, because the answers must be
 * waiting when the boxes open. The tests of sizes, window flags and the status bar's pane use
 * StartRegistered or build CMainFrame directly. Loops over cases reset app at the end of each
 * round, so that the next start does not meet the previous application.
 */
#include <sys/prctl.h>

#include <QScreen>
#include <QStatusBar>

#include "app_fixture.h"
#include "shell/status_bar.h"
#include "shell/window_size.h"

namespace morvik::testing {
namespace {

using shell::CMainFrame;

// Adds nothing to AppTest; the derived class gives these tests a suite name of their own.
class StartupTest : public AppTest {};

TEST_F(StartupTest, FirstStartRegistersAPasswordAndOpensTheMainWindowWithItsCode) {
    ModalScript script;
    // The steps are used in the order the modals open: OK on the notice that no password is
    // registered, then the new password in the registration dialog.
    script.Then(Press(res::IDOK)).Then(TypeAndOk(res::IDC_PASSWORD, QStringLiteral("hello1")));
    ASSERT_TRUE(Start(script));
    EXPECT_EQ(script.seen(),
              (std::vector<std::string>{"box: " + Utf8(res::IDS_NO_PASSWORD_REGISTERED),
                                        "CPasswordRegisterDlg"}));
    ASSERT_NE(app->main_frame(), nullptr);
    EXPECT_TRUE(app->main_frame()->isVisible());
    // The code is checked in the settings and again in the window's state, since a start could
    // store the right code and still open the window with another.
    EXPECT_EQ(Setting("PUBCODE LIST", "OWNER"), CodeOf("hello1"));
    EXPECT_EQ(app->main_frame()->state().m_strOwnerCode, CodeOf("hello1"));
}

TEST_F(StartupTest, CancelledFirstRegistrationEndsWithoutWindowOrOwnerOrFurtherMessage) {
    ModalScript script;
    script.Then(Press(res::IDOK)).Then(Cancel());
    EXPECT_FALSE(Start(script));
    // Runs whatever the start left queued, so that a late box or window would turn up before the
    // checks below.
    QApplication::processEvents();
    EXPECT_EQ(script.seen().size(), 2u);
    EXPECT_EQ(app->main_frame(), nullptr);
    EXPECT_EQ(Setting("PUBCODE LIST", "OWNER"), "(missing)");
}

TEST_F(StartupTest, RemovingOwnerMakesTheNextStartAFirstStart) {
    Write("PUBCODE LIST", "OWNER", "");
    ModalScript script;
    script.Then(Press(res::IDOK)).Then(Cancel());
    EXPECT_FALSE(Start(script));
    // Calling front() on an empty vector is undefined, so the test has to stop here if no box was
    // seen.
    ASSERT_FALSE(script.seen().empty());
    // Only the first box matters: a start that still found an owner would show CStartupPasswordDlg
    // instead of this notice.
    EXPECT_EQ(script.seen().front(), "box: " + Utf8(res::IDS_NO_PASSWORD_REGISTERED));
}

// A settings file that cannot be read says nothing about a registered code: the gate says why
// and ends, rather than taking it for a first start and registering over it.
TEST_F(StartupTest, AnUnreadableSettingsFileEndsTheStartWithItsReason) {
    // A directory at the path of the settings file makes reading it fail, even for root, whom
    // missing permission bits would not stop.
    std::filesystem::create_directories(settings_path());
    ModalScript script;
    script.Then(Press(res::IDOK));
    EXPECT_FALSE(Start(script));
    QApplication::processEvents();
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_TRUE(script.seen().front().starts_with("box: ")) << script.seen().front();
    // The wording of the reason is left open, but the box has to name the file concerned.
    EXPECT_NE(script.seen().front().find(settings_path()), std::string::npos);
    EXPECT_EQ(app->main_frame(), nullptr);
}

// The start-up password against the registered code of "hello1".
TEST_F(StartupTest, OnlyThePasswordOfTheRegisteredCodeOpensTheProgram) {
    struct Case {
        const char* name;
        QString typed;
        bool opens;
    };
    // The last case catches a lossy conversion: if the character without a CP932 form were dropped
    // instead of refused, the typed text would shrink to "hello1" and open the program.
    const Case cases[] = {
        {"right", QStringLiteral("hello1"), true},
        {"wrong", QStringLiteral("goodbye"), false},
        {"other case", QStringLiteral("HELLO1"), false},
        {"empty", QString(), false},
        {"longer than the derivation takes", QString(86, QLatin1Char('h')), false},
        {"longest field", QString(255, QLatin1Char('h')), false},
        {"no CP932 form", QStringLiteral("hello1") + QChar(0x00E9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Register("hello1");
        ModalScript script;
        script.Then(TypeAndOk(res::IDC_PASSWORD, c.typed));
        // A refused password brings up a second modal that needs its own OK. The right one brings
        // none, so an extra step would be left over.
        if (!c.opens) {
            script.Then(Press(res::IDOK));
        }
        EXPECT_EQ(Start(script), c.opens);
        EXPECT_EQ(app->main_frame() != nullptr, c.opens);
        std::vector<std::string> expected{"CStartupPasswordDlg"};
        if (!c.opens) {
            expected.push_back("box: " + Utf8(res::IDS_WRONG_PASSWORD));
        }
        EXPECT_EQ(script.seen(), expected);
        // Neither a right nor a wrong password may change the registered code.
        EXPECT_EQ(Setting("PUBCODE LIST", "OWNER"), CodeOf("hello1"));
        app.reset();
    }
}

// Typed passwords pass through Qt's buffers, which cannot be wiped: no core dump of the
// application may be written while it lives.
TEST_F(StartupTest, TheApplicationKeepsTheProcessUndumpableWhileItLives) {
    // The process has to be dumpable beforehand, or the 0 read later would prove nothing about the
    // application. Destroying the application, not merely closing its window, is what has to bring
    // back the 1.
    ASSERT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
    Register("hello1");
    ModalScript script;
    script.Then(TypeAndOk(res::IDC_PASSWORD, QStringLiteral("hello1")));
    ASSERT_TRUE(Start(script));
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    app.reset();
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
}

// Unlike a wrong password, a cancelled dialog is not followed by the wrong-password box, so the
// dialog is the only modal seen.
TEST_F(StartupTest, CancelledPasswordEndsWithoutAMessage) {
    Register("hello1");
    ModalScript script;
    script.Then(Cancel());
    EXPECT_FALSE(Start(script));
    QApplication::processEvents();
    EXPECT_EQ(script.seen(), std::vector<std::string>{"CStartupPasswordDlg"});
    EXPECT_EQ(app->main_frame(), nullptr);
}

TEST_F(StartupTest, AnOwnerThatIsNoCodeOfAnyPasswordOpensForNoPassword) {
    Write("PUBCODE LIST", "OWNER", "not a code");
    // The second text equals the stored OWNER exactly. It would open the program if the typed
    // password were compared with the setting itself rather than by way of its code.
    for (const QString& typed : {QStringLiteral("hello1"), QStringLiteral("not a code")}) {
        ModalScript script;
        script.Then(TypeAndOk(res::IDC_PASSWORD, typed)).Then(Press(res::IDOK));
        EXPECT_FALSE(Start(script));
        app.reset();
    }
}

TEST_F(StartupTest, TheWindowTakesItsOuterSizeFromTheSettingsOrTheDefault) {
    struct Case {
        const char* wx;
        const char* wy;
        QSize outer;
        int pane;
    };
    // Width and height fall back to their defaults independently: WX 250 without WY gives 250 by
    // the default height. The pane is the outer width less 22, so 200 gives 178 and 250 gives 228.
    const Case cases[] = {
        {nullptr, nullptr, QSize(shell::kDefaultOuterWidth, shell::kDefaultOuterHeight),
         shell::kDefaultOuterWidth - 22},
        {"200", "300", QSize(200, 300), 178},
        {"250", nullptr, QSize(250, shell::kDefaultOuterHeight), 228},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outer.width());
        // Without this the WY of 300 from the second case would still be stored in the third,
        // which expects the default height.
        std::filesystem::remove(settings_path());
        if (c.wx != nullptr) {
            Write("DEFAUTL", "WX", c.wx);
        }
        if (c.wy != nullptr) {
            Write("DEFAUTL", "WY", c.wy);
        }
        CMainFrame& frame = StartRegistered();
        EXPECT_EQ(frame.frameGeometry().size(), c.outer);
        // The first size change has set the pane from the window's width.
        EXPECT_EQ(frame.status_bar()->PaneWidth(), c.pane);
        EXPECT_EQ(frame.windowTitle(), QStringLiteral("Morvik"));
        app.reset();
    }
}

TEST_F(StartupTest, AStoredSizeIsFittedToTheScreenAndToTheWholeViewAndClosingStoresWhatWasShown) {
    // The pairs cover zero, text that is no number, one side far too large and a negative width.
    // Whatever is stored, the window must stay within the screen and still show the view's whole
    // content.
    const char* const cases[][2] = {
        {"0", "0"}, {"abc", "xyz"}, {"200", "70000"}, {"99999", "300"}, {"-5", "40"}};
    for (const auto& [wx, wy] : cases) {
        SCOPED_TRACE(std::string(wx) + " x " + wy);
        std::filesystem::remove(settings_path());
        Write("DEFAUTL", "WX", wx);
        Write("DEFAUTL", "WY", wy);
        CMainFrame& frame = StartRegistered();
        const QRect available = frame.screen()->availableGeometry();
        EXPECT_LE(frame.frameGeometry().width(), available.width());
        EXPECT_LE(frame.frameGeometry().height(), available.height());
        const QSize view = frame.view()->size();
        const QSize content = frame.view()->ContentSize();
        EXPECT_GE(view.width(), content.width());
        EXPECT_GE(view.height(), content.height());
        // Taken before closing, because the stored numbers must be the outer size on show and not
        // the text written above: "abc" has to be replaced by the real width.
        const QSize shown = frame.frameGeometry().size();
        EXPECT_TRUE(frame.close());
        EXPECT_EQ(Setting("DEFAUTL", "WX"), std::to_string(shown.width()));
        EXPECT_EQ(Setting("DEFAUTL", "WY"), std::to_string(shown.height()));
        app.reset();
    }
}

// A missing WX counts as kDefaultOuterWidth + 4 here, so the pane is 4 wider than after the first
// size change, when the default width itself counts. A stored 200 gives 178 both before and after.
TEST_F(StartupTest, BeforeItsFirstSizeChangeThePaneIsWxLess22WithAMissingWxCounting172) {
    const settings::Profile settings = profile();
    CMainFrame without(CodeOf("hello1"), settings, volumes);
    EXPECT_EQ(without.status_bar()->PaneWidth(), shell::kDefaultOuterWidth + 4 - 22);
    // Written after the profile was made, yet the second window must see it: WX has to be read
    // when a window is built, not when the profile is.
    Write("DEFAUTL", "WX", "200");
    CMainFrame with(CodeOf("hello1"), settings, volumes);
    EXPECT_EQ(with.status_bar()->PaneWidth(), 178);
}

TEST_F(StartupTest, TheWindowHasASizingBorderAndAMinimizeBoxButNoMaximizeBox) {
    CMainFrame& frame = StartRegistered();
    const Qt::WindowFlags flags = frame.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    // Equal minimum and maximum sizes would fix the window's size and leave the sizing border
    // without effect.
    EXPECT_NE(frame.minimumSize(), frame.maximumSize());
}

TEST_F(StartupTest, TheDefaultWindowShowsEveryControlOfTheViewWhole) {
    CMainFrame& frame = StartRegistered();
    const QSize content = frame.view()->ContentSize();
    EXPECT_GE(frame.view()->width(), content.width());
    EXPECT_GE(frame.view()->height(), content.height());
    // Room for a window manager's frame as well: a border and a title bar.
    constexpr int kFrameWidth = 2;    // pixels
    constexpr int kFrameHeight = 25;  // pixels
    // The stricter pair of checks: content 100 pixels wide, for example, needs a view of at least
    // 102, so that it stays whole if a frame takes its share of the outer size.
    EXPECT_GE(frame.view()->width() - kFrameWidth, content.width());
    EXPECT_GE(frame.view()->height() - kFrameHeight, content.height());
}

}  // namespace
}  // namespace morvik::testing
