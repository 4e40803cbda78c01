/*
 * Exercises the encryption dialog through its public members and its controls, with no modal loop.
 * A test sets the members, calls Open, types and clicks by control id, then reads result_code and
 * the members. Message boxes go to the fixture's recorder, so a refusal can be counted and its
 * text compared.
 */
#include "dialogs/encrypt_dialog.h"

#include "dialog_fixture.h"
#include "res/resource_ids.h"

namespace morvik::dialogs {
namespace {

using testing::Click;
using testing::Edit;

class EncryptDialogTest : public testing::DialogTest {};

TEST_F(EncryptDialogTest, ShowsTheFileNameReadOnlyAndReturnsTheTypedCode) {
    CEncryptDlg dialog(boxes);
    dialog.m_strFileName = QStringLiteral("/home/u/docs/報告.txt");
    dialog.Open();
    QLineEdit* name = Edit(dialog, res::IDC_FILE_NAME);
    EXPECT_EQ(name->text(), QStringLiteral("/home/u/docs/報告.txt"));
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(name->focusPolicy(), Qt::StrongFocus);  // can be focused, selected, copied
    EXPECT_TRUE(Edit(dialog, res::IDC_RECIPIENT_CODE)->text().isEmpty());
    // The file name can take the focus, yet the code field comes first, so a person can type the
    // code at once.
    EXPECT_EQ(dialog.controls().FirstTabStop(), Edit(dialog, res::IDC_RECIPIENT_CODE));
    Edit(dialog, res::IDC_RECIPIENT_CODE)->setText(QStringLiteral("Zq3!x"));
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), res::IDOK);
    EXPECT_EQ(dialog.m_strCode, QStringLiteral("Zq3!x"));
    EXPECT_EQ(dialog.m_strFileName, QStringLiteral("/home/u/docs/報告.txt"));
}

TEST_F(EncryptDialogTest, TheSameObjectRunAgainProposesThePreviousCode) {
    CEncryptDlg dialog(boxes);
    dialog.m_strFileName = QStringLiteral("a.txt");
    dialog.Open();
    Edit(dialog, res::IDC_RECIPIENT_CODE)->setText(QStringLiteral("CODE1"));
    Click(dialog, res::IDOK);
    dialog.m_strFileName = QStringLiteral("b.txt");
    dialog.Open();
    // Open sets the result back to 0, so the IDOK of the first run can't be mistaken for an answer
    // to the second.
    EXPECT_EQ(dialog.result_code(), 0);
    EXPECT_EQ(Edit(dialog, res::IDC_RECIPIENT_CODE)->text(), QStringLiteral("CODE1"));
    EXPECT_EQ(Edit(dialog, res::IDC_FILE_NAME)->text(), QStringLiteral("b.txt"));
}

TEST_F(EncryptDialogTest, AnEmptyCodeIsReturnedWithOkAndCancelEndsWithCancel) {
    CEncryptDlg empty(boxes);
    empty.Open();
    Click(empty, res::IDOK);
    EXPECT_EQ(empty.result_code(), res::IDOK);
    EXPECT_TRUE(empty.m_strCode.isEmpty());

    CEncryptDlg cancelled(boxes);
    cancelled.Open();
    Click(cancelled, res::IDCANCEL);
    EXPECT_EQ(cancelled.result_code(), res::IDCANCEL);
    // Neither the empty code nor the cancel raised a message; the recorder is shared by both
    // dialogs.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(EncryptDialogTest, ACodeOver255CharactersIsRefusedWithTheFocusOnItsField) {
    CEncryptDlg dialog(boxes);
    dialog.Open();
    Edit(dialog, res::IDC_RECIPIENT_CODE)->setText(QString(300, QLatin1Char('c')));
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("255 文字数よりも少なく入力してください。"));
    // The refused text stays in the field, selected whole, so the next keystroke replaces it; the
    // member keeps its old, empty value.
    EXPECT_EQ(Edit(dialog, res::IDC_RECIPIENT_CODE)->selectedText().size(), 300);
    EXPECT_TRUE(dialog.m_strCode.isEmpty());
}

}  // namespace
}  // namespace morvik::dialogs
