/*
 * Drives the startup password dialog through its widgets and checks how the hide-input box masks
 * the field and is stored, what OK hands back, and where the window appears. Each test builds the
 * dialog on the fixture's profile and message boxes, opens it and then clicks or edits, since Open
 * returns with the dialog still running. A value stored before Open decides the starting state, a
 * click on the box shows up in the settings at once, and the password is read from the dialog
 * object after OK.
 */
#include "dialogs/startup_password_dialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>

#include "dialog_fixture.h"
#include "res/resource_ids.h"
#include "settings/setting_keys.h"

namespace morvik::dialogs {
namespace {

using framework::MessageKind;
using testing::Click;
using testing::Edit;

class StartupPasswordDialogTest : public testing::DialogTest {
  protected:
    QCheckBox* HideBox(const CStartupPasswordDlg& dialog) {
        return dialog.ItemAs<QCheckBox>(res::IDC_HIDE_INPUT);
    }
    // Section and key have to stay spelled exactly as in the masking test, which stores its
    // starting value under the same pair. The value comes back as text, hence the comparisons with
    // "0" and "1".
    std::string StoredHideInput() { return Setting("DEFAUTL", "PASSINPUT"); }
};

TEST_F(StartupPasswordDialogTest, OpensShowingTheTextWithoutAStoredChoice) {
    CStartupPasswordDlg dialog(profile, boxes);
    dialog.Open();
    EXPECT_FALSE(HideBox(dialog)->isChecked());
    EXPECT_EQ(Edit(dialog, res::IDC_PASSWORD)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dialog.m_bHideInput, 0);
    // Opening by itself writes nothing; the default stays unstored until the box is clicked.
    EXPECT_FALSE(SettingsFileExists());
}

TEST_F(StartupPasswordDialogTest, AnyNonZeroStoredValueMasksAndOneClickShowsAndStoresZero) {
    // 7 stands for a stored value other than 0 and 1: it must count as checked, and the click must
    // then store 0.
    ASSERT_TRUE(profile.WriteProfileString("DEFAUTL", "PASSINPUT", "7").ok);
    CStartupPasswordDlg dialog(profile, boxes);
    dialog.Open();
    EXPECT_TRUE(HideBox(dialog)->isChecked());
    EXPECT_EQ(Edit(dialog, res::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    Click(dialog, res::IDC_HIDE_INPUT);
    EXPECT_FALSE(HideBox(dialog)->isChecked());
    EXPECT_EQ(Edit(dialog, res::IDC_PASSWORD)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(StoredHideInput(), "0");
}

TEST_F(StartupPasswordDialogTest, EveryClickStoresTheNewStateAndLeavesTheTextAlone) {
    CStartupPasswordDlg dialog(profile, boxes);
    dialog.Open();
    Edit(dialog, res::IDC_PASSWORD)->setText(QStringLiteral("secret"));
    Click(dialog, res::IDC_HIDE_INPUT);
    EXPECT_EQ(StoredHideInput(), "1");
    EXPECT_EQ(Edit(dialog, res::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit(dialog, res::IDC_PASSWORD)->text(), QStringLiteral("secret"));
    Click(dialog, res::IDC_HIDE_INPUT);
    EXPECT_EQ(StoredHideInput(), "0");
    EXPECT_EQ(Edit(dialog, res::IDC_PASSWORD)->text(), QStringLiteral("secret"));
}

TEST_F(StartupPasswordDialogTest, TheChoiceStaysStoredAfterCancelAndComesBack) {
    {
        // The inner scope destroys the first dialog before the next one is built, so the choice
        // has to travel through the profile and not through the old object.
        CStartupPasswordDlg dialog(profile, boxes);
        dialog.Open();
        Click(dialog, res::IDC_HIDE_INPUT);
        Click(dialog, res::IDCANCEL);
        EXPECT_EQ(dialog.result_code(), res::IDCANCEL);
    }
    EXPECT_EQ(StoredHideInput(), "1");
    CStartupPasswordDlg next(profile, boxes);
    next.Open();
    EXPECT_TRUE(HideBox(next)->isChecked());
    EXPECT_EQ(Edit(next, res::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
}

TEST_F(StartupPasswordDialogTest, OkReturnsTheTypedPasswordAndItsCp932Bytes) {
    CStartupPasswordDlg dialog(profile, boxes);
    dialog.Open();
    Edit(dialog, res::IDC_PASSWORD)->setText(QStringLiteral("ﾊﾟｽ語"));
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), res::IDOK);
    EXPECT_EQ(dialog.m_strPassword, QStringLiteral("ﾊﾟｽ語"));
    // Half-width kana are one byte each, the kanji two.
    EXPECT_EQ(dialog.PasswordCp932(), std::string("\xCA\xDF\xBD\x8C\xEA"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(StartupPasswordDialogTest, AnEmptyPasswordIsReturnedAndOneOutsideCp932HasNoBytes) {
    CStartupPasswordDlg dialog(profile, boxes);
    dialog.Open();
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), res::IDOK);
    EXPECT_TRUE(dialog.m_strPassword.isEmpty());
    EXPECT_EQ(dialog.PasswordCp932(), std::string());
    // Sets the member directly, which works because PasswordCp932 converts whatever m_strPassword
    // holds when it is called. An empty password gives an empty string and an unconvertible one
    // nullopt, so callers must keep the two apart.
    dialog.m_strPassword = QStringLiteral("key\U0001F511");
    EXPECT_EQ(dialog.PasswordCp932(), std::nullopt);
}

TEST_F(StartupPasswordDialogTest, Accepts255CharactersAndRefuses256) {
    CStartupPasswordDlg refused(profile, boxes);
    refused.Open();
    // The field has to take all 256 characters: a maximum length of 255 on the line edit would cut
    // the text, and the refusal on OK would not be reached.
    Edit(refused, res::IDC_PASSWORD)->setText(QString(256, QLatin1Char('x')));
    Click(refused, res::IDOK);
    EXPECT_EQ(refused.result_code(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::kNotice);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("255 文字数よりも少なく入力してください。"));
    // The whole text is selected after the refusal, so the next typing replaces it.
    EXPECT_EQ(Edit(refused, res::IDC_PASSWORD)->selectedText().size(), 256);

    CStartupPasswordDlg accepted(profile, boxes);
    accepted.Open();
    Edit(accepted, res::IDC_PASSWORD)->setText(QString(255, QLatin1Char('x')));
    Click(accepted, res::IDOK);
    EXPECT_EQ(accepted.result_code(), res::IDOK);
    EXPECT_EQ(accepted.m_strPassword.size(), 255);
}

TEST_F(StartupPasswordDialogTest, CentresItselfOnTheDesktop) {
    CStartupPasswordDlg dialog(profile, boxes);
    dialog.Open();
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = dialog.frameGeometry();
    // Both halves are rounded down separately. With a desktop of 1920 from x = 0 and a frame 301
    // wide this gives 960 - 150 = 810, while (1920 - 301) / 2 would give 809.
    EXPECT_EQ(frame.x(), (desktop.x() + desktop.width()) / 2 - frame.width() / 2);
    EXPECT_EQ(frame.y(), (desktop.y() + desktop.height()) / 2 - frame.height() / 2);
}

}  // namespace
}  // namespace morvik::dialogs
