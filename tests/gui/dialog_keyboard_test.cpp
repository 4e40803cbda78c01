// The option dialogs' radio groups from the keyboard: Tab reaches the checked button of each
// group, the arrow keys move and check within it, as in every Qt dialog.
#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include "dialog_fixture.h"
#include "dialogs/compress_options_dialog.h"
#include "dialogs/delete_options_dialog.h"
#include "res/resource_ids.h"

namespace morvik::dialogs {
namespace {

using testing::Click;

class DialogKeyboardTest : public testing::DialogTest {
  protected:
    // Opens the dialog as the active window, as the person sees it.
    void OpenActive(framework::TemplateDialog& dialog) {
        dialog.Open();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Presses the key on the focused control and answers the control that has the focus then.
    static QWidget* Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        EXPECT_NE(focused, nullptr);
        if (focused != nullptr) {
            QTest::keyClick(focused, key, modifiers);
        }
        return QApplication::focusWidget();
    }
    static bool Checked(const framework::TemplateDialog& dialog, int id) {
        return dialog.ItemAs<QRadioButton>(id)->isChecked();
    }
};

TEST_F(DialogKeyboardTest, DeleteOptionsTabVisitsTheCheckedButtonOfEachGroupInTemplateOrder) {
    CDeleteOptionsDlg dialog(profile, boxes);
    dialog.m_nDeleteOriginal = 1;
    dialog.m_nDeleteEncrypted = 2;
    OpenActive(dialog);
    ASSERT_EQ(QApplication::focusWidget(), dialog.Item(res::IDOK));
    const int forward[] = {res::IDC_DELETE_ORIGINAL, res::IDC_ASK_ENCRYPTED, res::IDCANCEL,
                           res::IDC_SAVE_DELETE_OPTIONS, res::IDOK};
    for (const int id : forward) {
        EXPECT_EQ(Press(Qt::Key_Tab), dialog.Item(id)) << id;
    }
    EXPECT_EQ(Press(Qt::Key_Backtab, Qt::ShiftModifier), dialog.Item(res::IDC_SAVE_DELETE_OPTIONS));
}

TEST_F(DialogKeyboardTest, DeleteOptionsArrowsMoveAndCheckWithinOneGroupOnly) {
    CDeleteOptionsDlg dialog(profile, boxes);
    dialog.m_nDeleteOriginal = 1;
    dialog.m_nDeleteEncrypted = 0;
    OpenActive(dialog);
    Press(Qt::Key_Tab);  // the checked button of the first group
    EXPECT_EQ(Press(Qt::Key_Down), dialog.Item(res::IDC_ASK_ORIGINAL));
    EXPECT_TRUE(Checked(dialog, res::IDC_ASK_ORIGINAL));
    EXPECT_FALSE(Checked(dialog, res::IDC_DELETE_ORIGINAL));
    // The last button of a group does not lead into the next group.
    EXPECT_EQ(Press(Qt::Key_Down), dialog.Item(res::IDC_ASK_ORIGINAL));
    EXPECT_TRUE(Checked(dialog, res::IDC_ASK_ORIGINAL));
    EXPECT_TRUE(Checked(dialog, res::IDC_KEEP_ENCRYPTED));
    // Tab now reaches the newly checked button, and OK returns the keyboard's choice.
    dialog.Item(res::IDOK)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Press(Qt::Key_Tab), dialog.Item(res::IDC_ASK_ORIGINAL));
    Press(Qt::Key_Up);
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), res::IDOK);
    EXPECT_EQ(dialog.m_nDeleteOriginal, 1);
    EXPECT_EQ(dialog.m_nDeleteEncrypted, 0);
}

TEST_F(DialogKeyboardTest, CompressOptionsTabReachesTheModeOnlyWhileCompressionIsOn) {
    CCompressOptionsDlg dialog(profile, boxes);
    dialog.m_bLhaCompress = 1;
    dialog.m_nLhaMode = 1;
    OpenActive(dialog);
    const int forward[] = {res::IDCANCEL,        res::IDC_LHA_COMPRESS,
                           res::IDC_ALL_FILES,   res::IDC_SAVE_COMPRESS_OPTIONS,
                           res::IDC_LHA_EXTRACT, res::IDOK};
    for (const int id : forward) {
        EXPECT_EQ(Press(Qt::Key_Tab), dialog.Item(id)) << id;
    }
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    ASSERT_EQ(Press(Qt::Key_Tab), dialog.Item(res::IDC_ALL_FILES));
    EXPECT_EQ(Press(Qt::Key_Up), dialog.Item(res::IDC_EACH_FILE));
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.m_nLhaMode, 0);

    // Compression off: the greyed buttons are passed by.
    CCompressOptionsDlg off(profile, boxes);
    off.m_bLhaCompress = 0;
    off.m_nLhaMode = 1;
    OpenActive(off);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Press(Qt::Key_Tab), off.Item(res::IDC_LHA_COMPRESS));
    EXPECT_EQ(Press(Qt::Key_Tab), off.Item(res::IDC_SAVE_COMPRESS_OPTIONS));
}

}  // namespace
}  // namespace morvik::dialogs
