// Dialogs and message boxes given the main window as their owner: transient for it (no
// taskbar entry of their own), centred on it, on top with it while it stays on top; ownerless
// dialogs (the start-up ones) stand on their own.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

#include "dialog_fixture.h"
#include "dialogs/about_dialog.h"
#include "dialogs/archive_name_dialog.h"
#include "dialogs/encrypt_dialog.h"
#include "dialogs/password_register_dialog.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"

namespace morvik::dialogs {
namespace {

class DialogOwnerTest : public testing::DialogTest {
  protected:
    void SetUp() override {
        owner.setWindowTitle(QStringLiteral("Morvik"));
        owner.setGeometry(300, 200, 400, 500);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    QWidget owner;
};

TEST_F(DialogOwnerTest, AnOwnedDialogIsTransientForItsOwnerAndCentredOnIt) {
    CEncryptDlg encrypt(boxes, &owner);
    CArchiveNameDlg archive(boxes, &owner);
    CAboutDlg about(boxes, &owner);
    const std::vector<framework::TemplateDialog*> dialogs = {&encrypt, &archive, &about};
    for (framework::TemplateDialog* dialog : dialogs) {
        dialog->Open();
        EXPECT_TRUE(dialog->isWindow());
        ASSERT_NE(dialog->windowHandle(), nullptr);
        EXPECT_EQ(dialog->windowHandle()->transientParent(), owner.windowHandle());
        const QPoint middle = dialog->frameGeometry().center();
        const QPoint owners = owner.frameGeometry().center();
        EXPECT_LE(std::abs(middle.x() - owners.x()), 1) << dialog->windowTitle().toStdString();
        EXPECT_LE(std::abs(middle.y() - owners.y()), 1) << dialog->windowTitle().toStdString();
        dialog->hide();
    }
}

TEST_F(DialogOwnerTest, AnOwnerlessDialogStandsAtItsTemplatePositionOnItsScreen) {
    CAboutDlg about(boxes);
    about.Open();
    EXPECT_EQ(about.windowHandle()->transientParent(), nullptr);
    const QPoint corner = about.screen()->geometry().topLeft();
    const framework::DialogUnits& units = about.controls().units();
    // Template 100 stands at 34,22 dialog units.
    EXPECT_EQ(about.frameGeometry().topLeft(),
              corner + QPoint(units.ToPixelsX(34), units.ToPixelsY(22)));
}

TEST_F(DialogOwnerTest, TheSelfCentringDialogCentresOnTheScreenOfItsOwner) {
    CPasswordRegisterDlg dialog(profile, boxes, &owner);
    dialog.Open();
    EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());
    const QRect screen = owner.screen()->geometry();
    const QRect frame = dialog.frameGeometry();
    EXPECT_EQ(frame.x(), screen.x() + screen.width() / 2 - frame.width() / 2);
    EXPECT_EQ(frame.y(), screen.y() + screen.height() / 2 - frame.height() / 2);
}

TEST_F(DialogOwnerTest, DialogsAndBoxesStayOnTopWhileTheirOwnerDoes) {
    for (const bool on_top : {true, false, true}) {
        owner.setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
        owner.show();
        CEncryptDlg dialog(boxes, &owner);
        dialog.Open();
        EXPECT_EQ(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint), on_top);
        dialog.hide();
        const auto box = framework::BuildMessageBox(framework::MessageKind::kNotice,
                                                    QStringLiteral("x"), &owner);
        EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), on_top);
    }
}

TEST_F(DialogOwnerTest, AMessageBoxBelongsToTheDialogRunningWhenItIsShown) {
    framework::QtMessageBoxes real_boxes(&owner);
    // Outside any dialog the box belongs to the main window.
    QWidget* seen_parent = nullptr;
    const auto close_box = [&seen_parent] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen_parent = box->parentWidget();
        box->defaultButton()->click();
    };
    QTimer::singleShot(0, close_box);
    EXPECT_EQ(real_boxes.Show(framework::MessageKind::kNotice, QStringLiteral("a")), res::IDOK);
    EXPECT_EQ(seen_parent, &owner);

    // While a dialog runs modally, a box it shows belongs to it.
    CEncryptDlg dialog(real_boxes, &owner);
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, close_box);
        real_boxes.Show(framework::MessageKind::kNotice, QStringLiteral("b"));
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), res::IDCANCEL);
    EXPECT_EQ(seen_parent, &dialog);
}

TEST_F(DialogOwnerTest, WindowsWithoutAShownOwnerStandOnTheirOwn) {
    // Not transient for anything (on X11 a dialog would be, for a leader that is never shown,
    // and a taskbar would leave it out).
    CPasswordRegisterDlg registration(profile, boxes);
    EXPECT_EQ(registration.windowType(), Qt::Window);
    const auto ownerless =
        framework::BuildMessageBox(framework::MessageKind::kNotice, QStringLiteral("x"), nullptr);
    EXPECT_EQ(ownerless->windowType(), Qt::Window);
    // A box for a main window that is still on its way to the screen stands on its own too,
    // centred on the screen instead of at the window's unframed corner.
    QWidget hidden;
    framework::QtMessageBoxes boxes_of_hidden(&hidden);
    QWidget* seen_parent = &owner;
    Qt::WindowType seen_type = Qt::Dialog;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen_parent = box->parentWidget();
        seen_type = box->windowType();
        box->defaultButton()->click();
    });
    boxes_of_hidden.Show(framework::MessageKind::kNotice, QStringLiteral("y"));
    EXPECT_EQ(seen_parent, nullptr);
    EXPECT_EQ(seen_type, Qt::Window);
}

}  // namespace
}  // namespace morvik::dialogs
