// Dialogs on a desktop of two screens side by side, the second one not starting at x = 0: a
// dialog centred "on the desktop" must land in the middle of one screen, never across the gap.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "dialogs/password_register_dialog.h"
#include "dialogs/startup_password_dialog.h"
#include "scripted_message_boxes.h"
#include "settings/profile.h"

namespace morvik::dialogs {
namespace {

// The two screens of the offscreen platform's configuration written by main() below.
constexpr QRect kLeft(0, 0, 1024, 768);
constexpr QRect kRight(1024, 0, 1280, 1024);

QScreen* ScreenWith(const QRect& geometry) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry() == geometry) {
            return screen;
        }
    }
    return nullptr;
}

void ExpectCentredOn(const QWidget& dialog, const QRect& screen) {
    const QRect frame = dialog.frameGeometry();
    EXPECT_EQ(frame.x(), screen.x() + screen.width() / 2 - frame.width() / 2);
    EXPECT_EQ(frame.y(), screen.y() + screen.height() / 2 - frame.height() / 2);
    EXPECT_TRUE(screen.contains(frame)) << "across the gap between the screens";
}

class TwoScreensTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    settings::Profile profile{dir.filePath(QStringLiteral("vembra.ini")).toStdString()};
    testing::ScriptedMessageBoxes boxes;
};

TEST_F(TwoScreensTest, TheDesktopHasTheTwoScreens) {
    ASSERT_NE(ScreenWith(kLeft), nullptr);
    ASSERT_NE(ScreenWith(kRight), nullptr);
}

TEST_F(TwoScreensTest, AnOwnedRegistrationCentresOnTheScreenOfItsOwner) {
    QWidget owner;
    owner.setGeometry(kRight.x() + 100, 100, 300, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ASSERT_EQ(owner.screen(), ScreenWith(kRight));
    CPasswordRegisterDlg dialog(profile, boxes, &owner);
    dialog.Open();
    ExpectCentredOn(dialog, kRight);
}

TEST_F(TwoScreensTest, AnOwnerlessDialogCentresOnTheScreenThatHoldsIt) {
    for (const QRect& screen : {kLeft, kRight}) {
        CStartupPasswordDlg dialog(profile, boxes);
        dialog.setScreen(ScreenWith(screen));
        dialog.Open();
        ExpectCentredOn(dialog, screen);
    }
}

}  // namespace
}  // namespace morvik::dialogs

int main(int argc, char** argv) {
    QTemporaryDir config_dir;
    const QString config = config_dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        return 1;
    }
    file.write(R"({"synchronousWindowSystemEvents": true, "windowFrameMargins": true,
        "screens": [
            {"name": "left", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},
            {"name": "right", "x": 1024, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96}
        ]})");
    file.close();
    // This suite needs its own desktop, whatever the environment chose.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
