/*
 * Checks a dialog that turns a typed path into a bare archive name ending in .LZH. Most tests open
 * the dialog, fill or inspect its field and press OK, then read the outcome from result_code() and
 * m_strArchiveName. The proposed text depends on the process's current directory, so the tests
 * that compare it set that directory before they create the dialog.
 */
#include "dialogs/archive_name_dialog.h"

#include <QDir>

#include "dialog_fixture.h"
#include "res/resource_ids.h"

namespace morvik::dialogs {
namespace {

using testing::Click;
using testing::Edit;

// Makes a directory current for one test and restores the previous one afterwards.
class CurrentDirectory {
  public:
    // The old path is read in the initializer, before setCurrent() replaces it.
    explicit CurrentDirectory(const QString& path) : previous_(QDir::currentPath()) {
        EXPECT_TRUE(QDir::setCurrent(path)) << path.toStdString();
    }
    // Runs on an early return from a failed ASSERT too, and before the fixture's temporary
    // directory object is destroyed, as the guard is a local of the test.
    ~CurrentDirectory() { QDir::setCurrent(previous_); }

  private:
    QString previous_;
};

class ArchiveNameDialogTest : public testing::DialogTest {
  protected:
    QString Dir() const {
        // The current directory is reported with symbolic links resolved, so a temporary path that
        // runs through a link would not compare equal without canonicalPath().
        return QDir(QString::fromStdString(dir.path().string())).canonicalPath();
    }
};

TEST_F(ArchiveNameDialogTest, ProposesTheCurrentDirectoryWithTheAsteriskSelected) {
    CurrentDirectory current(Dir());
    CArchiveNameDlg dialog(boxes);
    dialog.Open();
    QLineEdit* field = Edit(dialog, res::IDC_ARCHIVE_NAME);
    EXPECT_EQ(field->text(), Dir() + QStringLiteral("/*.an"));
    // When the window gets the focus, the field's focus handler selects the asterisk.
    testing::SendFocus(field, QEvent::FocusIn, Qt::TabFocusReason);
    EXPECT_EQ(field->selectedText(), QStringLiteral("*"));
    // The slash is at index Dir().size(), the asterisk right after it.
    EXPECT_EQ(field->selectionStart(), Dir().size() + 1);
}

TEST_F(ArchiveNameDialogTest, InTheRootTheProposalHasOneSeparator) {
    CurrentDirectory current(QStringLiteral("/"));
    CArchiveNameDlg dialog(boxes);
    dialog.Open();
    EXPECT_EQ(Edit(dialog, res::IDC_ARCHIVE_NAME)->text(), QStringLiteral("/*.an"));
}

TEST_F(ArchiveNameDialogTest, ComingBackToTheFieldSelectsTheFirstAsteriskAgain) {
    CArchiveNameDlg dialog(boxes);
    dialog.Open();
    QLineEdit* field = Edit(dialog, res::IDC_ARCHIVE_NAME);
    // Asterisks at indexes 1 and 3, so the start of the selection tells which one was chosen.
    field->setText(QStringLiteral("a*b*.an"));
    field->deselect();
    testing::SendFocus(field, QEvent::FocusOut, Qt::TabFocusReason);
    testing::SendFocus(field, QEvent::FocusIn, Qt::BacktabFocusReason);
    EXPECT_EQ(field->selectionStart(), 1);
    EXPECT_EQ(field->selectedText(), QStringLiteral("*"));

    field->setText(QStringLiteral("done.an"));
    testing::SendFocus(field, QEvent::FocusIn, Qt::TabFocusReason);
    EXPECT_FALSE(field->hasSelectedText());
}

TEST_F(ArchiveNameDialogTest, MakesABareLzhNameOrCancels) {
    struct Case {
        const char* typed;
        int result;
        const char* name;  // m_strArchiveName afterwards
    };
    // The name loses everything up to the last slash, then its last extension, and gets ".LZH":
    // "A.B.an" becomes "A.B", then "A.B.LZH". For ".." the last dot goes, "." remains and the
    // result is "..LZH", yet the dialog cancels. An input with an asterisk cancels with the typed
    // text unchanged.
    const Case cases[] = {
        {"/home/u/docs/DATA.an", res::IDOK, "DATA.LZH"},
        {"REPORT", res::IDOK, "REPORT.LZH"},
        {"A.B.an", res::IDOK, "A.B.LZH"},
        {"NAME.", res::IDOK, "NAME.LZH"},
        {"../../etc/passwd", res::IDOK, "passwd.LZH"},
        {"報告書.an", res::IDOK, "報告書.LZH"},
        // A colon is part of a name here: there are no drive letters.
        {"D:X.AN", res::IDOK, "D:X.LZH"},
        // The base name is empty.
        {"/home/u/docs/", res::IDCANCEL, ".LZH"},
        {".an", res::IDCANCEL, ".LZH"},
        {"..", res::IDCANCEL, "..LZH"},
        // Nothing typed, or the asterisk still there.
        {"", res::IDCANCEL, ""},
        {"/home/u/docs/*.an", res::IDCANCEL, "/home/u/docs/*.an"},
        {"a*", res::IDCANCEL, "a*"},
    };
    for (const Case& c : cases) {
        // OK ends the dialog, so each case needs a new one.
        CArchiveNameDlg dialog(boxes);
        dialog.Open();
        Edit(dialog, res::IDC_ARCHIVE_NAME)->setText(QString::fromUtf8(c.typed));
        Click(dialog, res::IDOK);
        EXPECT_EQ(dialog.result_code(), c.result) << c.typed;
        EXPECT_EQ(dialog.m_strArchiveName, QString::fromUtf8(c.name)) << c.typed;
    }
    // The boxes are shared by all the cases: cancelling shows no message either.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ArchiveNameDialogTest, OkOnTheUnchangedProposalCancels) {
    CArchiveNameDlg dialog(boxes);
    dialog.Open();
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), res::IDCANCEL);
}

TEST_F(ArchiveNameDialogTest, ANameOver255CharactersIsRefusedAndTheDialogStaysOpen) {
    CArchiveNameDlg dialog(boxes);
    dialog.Open();
    // One character over the limit, with no slash or asterisk that could decide the outcome
    // instead.
    Edit(dialog, res::IDC_ARCHIVE_NAME)->setText(QString(256, QLatin1Char('n')));
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("255 文字数よりも少なく入力してください。"));
}

TEST_F(ArchiveNameDialogTest, HasNoCloseButtonButEscapeCancels) {
    CArchiveNameDlg dialog(boxes);
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    dialog.Open();
    // QDialog calls reject() when Escape is pressed.
    dialog.reject();
    EXPECT_EQ(dialog.result_code(), res::IDCANCEL);
}

}  // namespace
}  // namespace morvik::dialogs
