/*
 * Checks a dialog that shows a code in a read-only field and copies the selected part of it to the
 * clipboard. The fixture sets the clipboard and the code, then opens the dialog, so its tests
 * start with the dialog open. They change the selection or press buttons by resource id, then read
 * the clipboard, the field or result_code(). The clipboard belongs to the whole application, so it
 * is set anew for each test.
 */
#include "dialogs/about_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

#include "dialog_fixture.h"
#include "res/resource_ids.h"

namespace morvik::dialogs {
namespace {

using testing::Click;

class AboutDialogTest : public testing::DialogTest {
  protected:
    void SetUp() override {
        // A text unlike the code: finding "before" later shows that nothing was copied.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        dialog.m_strCode = QStringLiteral("Ab3#kQ9z");
        dialog.Open();
    }
    QString Clipboard() const { return QApplication::clipboard()->text(); }

    CAboutDlg dialog{boxes};
};

TEST_F(AboutDialogTest, CopyPutsTheWholeCodeOnTheClipboard) {
    EXPECT_EQ(dialog.m_editCode->text(), QStringLiteral("Ab3#kQ9z"));
    EXPECT_EQ(dialog.m_editCode->selectedText(), QStringLiteral("Ab3#kQ9z"));
    // The Copy button takes the focus; the field keeps its selection.
    testing::SendFocus(dialog.m_editCode, QEvent::FocusOut, Qt::TabFocusReason);
    Click(dialog, res::IDC_COPY);
    EXPECT_EQ(Clipboard(), QStringLiteral("Ab3#kQ9z"));
    // 0 means that no button has ended the dialog; Copy leaves it open.
    EXPECT_EQ(dialog.result_code(), 0);
}

TEST_F(AboutDialogTest, CopyPutsOnlyTheSelectedPartOnTheClipboard) {
    // Start 2, length 3 takes indexes 2 to 4 of "Ab3#kQ9z", which is "3#k".
    dialog.m_editCode->setSelection(2, 3);
    testing::SendFocus(dialog.m_editCode, QEvent::FocusOut, Qt::MouseFocusReason);
    Click(dialog, res::IDC_COPY);
    EXPECT_EQ(Clipboard(), QStringLiteral("3#k"));
}

TEST_F(AboutDialogTest, WithoutASelectionCopyLeavesTheClipboardAlone) {
    // The field opens with the whole code selected, so the selection has to go first.
    dialog.m_editCode->deselect();
    Click(dialog, res::IDC_COPY);
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
}

TEST_F(AboutDialogTest, TheCodeCannotBeEditedAndOkCloses) {
    EXPECT_TRUE(dialog.m_editCode->isReadOnly());
    QTest::keyClicks(dialog.m_editCode, QStringLiteral("xyz"));
    QTest::keyClick(dialog.m_editCode, Qt::Key_Backspace);
    EXPECT_EQ(dialog.m_editCode->text(), QStringLiteral("Ab3#kQ9z"));
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), res::IDOK);
}

TEST_F(AboutDialogTest, ShowsTheProductTheVersionAndTheIcon) {
    QStringList texts;
    bool has_icon = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        texts << label->text();
        // A label that holds only text has a null pixmap, so one label with a picture is enough.
        has_icon = has_icon || !label->pixmap().isNull();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Morvik Version 0.3")));
    EXPECT_TRUE(texts.contains(QStringLiteral("あなたの公開鍵コード")));
    EXPECT_TRUE(has_icon);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Morvik のバージョン情報"));
}

// Does without the fixture, which would set a code before opening the dialog.
TEST(AboutDialogEmpty, WithoutARegisteredCodeCopyCopiesNothing) {
    testing::ScriptedMessageBoxes boxes;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    CAboutDlg dialog(boxes);
    dialog.Open();
    EXPECT_TRUE(dialog.m_editCode->text().isEmpty());
    Click(dialog, res::IDC_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

}  // namespace
}  // namespace morvik::dialogs
