/*
 * Drives the password registration dialog through its own widgets and checks what the person sees,
 * what is stored and how the dialog ends. The fixture opens a dialog for each test; the test
 * enters a password, may click a button, then reads the code field, the recorded message boxes,
 * the result code and the settings. Expected codes are derived from CP932 bytes, because the
 * limits of 5 and 20 count bytes in that encoding, not characters. A result code of 0 stands for a
 * dialog that has not ended.
 */
#include "dialogs/password_register_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <functional>

#include "dialog_fixture.h"
#include "keys/key_code.h"
#include "res/resource_ids.h"

namespace morvik::dialogs {
namespace {

using framework::MessageKind;
using testing::Click;
using testing::Edit;

// The texts are spelled out here, so a changed wording in the dialog fails these tests.
const QString kTooLong = QStringLiteral("パスワードは半角２０文字までです。");
const QString kTooShort = QStringLiteral("パスワードは半角５文字以上で設定して下さい。");
const QString kOverwrite = QStringLiteral("現在、登録済みの公開鍵コードを\n上書きしますか？");

// Takes CP932 bytes, not UTF-8, so Japanese input has to be written as byte escapes. value() needs
// a successful derivation; pass only passwords that have a code.
QString CodeOf(std::string_view cp932) {
    return QString::fromStdString(keys::DeriveKeyCode(cp932).value());
}

class PasswordRegisterDialogTest : public testing::DialogTest {
  protected:
    // GoogleTest calls this before each test body, so the tests start with an open dialog and an
    // empty password.
    void SetUp() override { dialog.Open(); }

    QLineEdit* password() { return Edit(dialog, res::IDC_PASSWORD); }
    QLineEdit* code() { return Edit(dialog, res::IDC_CODE); }
    std::string StoredOwner() { return Setting("PUBCODE LIST", "OWNER"); }

    // Built from members of the base class, which are constructed before it and destroyed after
    // it.
    CPasswordRegisterDlg dialog{profile, boxes};
};

TEST_F(PasswordRegisterDialogTest, ShowsACodeExactlyFromTheFifthByte) {
    QTest::keyClicks(password(), QStringLiteral("abcd"));
    EXPECT_TRUE(code()->text().isEmpty());
    QTest::keyClicks(password(), QStringLiteral("e"));
    EXPECT_EQ(code()->text(), CodeOf("abcde"));
    // Going back to four bytes must clear the code, or the field would show one for a password
    // that OK refuses.
    QTest::keyClick(password(), Qt::Key_Backspace);
    EXPECT_TRUE(code()->text().isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PasswordRegisterDialogTest, TwentyBytesHaveACodeAndTheTwentyFirstIsCutWithOneMessage) {
    const std::string twenty = "abcdefghijklmnopqrst";
    QTest::keyClicks(password(), QString::fromStdString(twenty));
    EXPECT_EQ(code()->text(), CodeOf(twenty));
    EXPECT_TRUE(boxes.shown().empty());
    // Cutting the text is itself a text change, so a count of exactly one box also proves that the
    // correction does not report a second time.
    QTest::keyClicks(password(), QStringLiteral("u"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::kNotice);
    EXPECT_EQ(boxes.shown()[0].text, kTooLong);
    EXPECT_EQ(password()->text(), QString::fromStdString(twenty));
    EXPECT_EQ(code()->text(), CodeOf(twenty));
}

TEST_F(PasswordRegisterDialogTest, PastingThirtyCharactersKeepsTheFirstTwentyWithOneMessage) {
    // setText brings all 30 characters in one change, so the ten that are too many give one
    // message, not ten.
    password()->setText(QStringLiteral("0123456789abcdefghijKLMNOPQRST"));
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(password()->text(), QStringLiteral("0123456789abcdefghij"));
    EXPECT_EQ(code()->text(), CodeOf("0123456789abcdefghij"));
}

TEST_F(PasswordRegisterDialogTest, CountsAFullWidthCharacterAsTwoBytes) {
    // Two ASCII letters and 「あい」: 2 + 2 + 2 = 6 bytes, a code; 「あ」 alone is 2 bytes.
    password()->setText(QStringLiteral("あ"));
    EXPECT_TRUE(code()->text().isEmpty());
    password()->setText(QStringLiteral("abあい"));
    // In CP932 「あ」 is 82 A0 and 「い」 is 82 A2, which makes six bytes here. UTF-8 would need three
    // for each and lead to another code.
    EXPECT_EQ(code()->text(), CodeOf("ab\x82\xA0\x82\xA2"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PasswordRegisterDialogTest, AFullWidthCharacterAcrossByteTwentyIsLeftOutWhole) {
    // 18 letters + 「あ」 = 20 bytes: kept. 19 letters + 「あ」 = 21 bytes: 「あ」 would hold
    // bytes 20 and 21, so the cut keeps the 19 letters only.
    const QString eighteen(18, QLatin1Char('p'));
    password()->setText(eighteen + QStringLiteral("あ"));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(code()->text(), CodeOf(std::string(18, 'p') + "\x82\xA0"));

    const QString nineteen(19, QLatin1Char('p'));
    password()->setText(nineteen + QStringLiteral("あ"));
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(password()->text(), nineteen);
    EXPECT_EQ(code()->text(), CodeOf(std::string(19, 'p')));
}

TEST_F(PasswordRegisterDialogTest, OkWithFewerThanFiveBytesShowsTheMinimumAndWritesNothing) {
    password()->setText(QStringLiteral("abcd"));
    Click(dialog, res::IDOK);
    // The refusal must leave the dialog open, with the short password still there to be completed.
    EXPECT_EQ(dialog.result_code(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::kNotice);
    EXPECT_EQ(boxes.shown()[0].text, kTooShort);
    EXPECT_FALSE(SettingsFileExists());
    EXPECT_EQ(password()->text(), QStringLiteral("abcd"));
}

TEST_F(PasswordRegisterDialogTest, WithoutARegisteredCodeOkStoresTheCodeWithoutAsking) {
    password()->setText(QStringLiteral("swordfish"));
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), res::IDOK);
    EXPECT_EQ(dialog.m_strCode, CodeOf("swordfish"));
    EXPECT_EQ(StoredOwner(), CodeOf("swordfish").toStdString());
    EXPECT_TRUE(boxes.shown().empty());
}

// The answer decides only what is stored. After No the dialog still ends with IDOK and m_strCode
// still holds the new code, so a caller cannot conclude from IDOK that the stored code was
// replaced.
TEST_F(PasswordRegisterDialogTest, WithARegisteredCodeNoKeepsItAndYesReplacesIt) {
    struct Case {
        int answer;
        bool replaced;
    };
    for (const Case c : {Case{res::IDNO, false}, Case{res::IDYES, true}}) {
        // Written again on each pass, so that both answers start from a registered code.
        ASSERT_TRUE(profile.WriteProfileString("PUBCODE LIST", "OWNER", "OLDCODE").ok);
        // A recorder of its own for each pass keeps the count of shown boxes at one; the fixture's
        // recorder has no scripted answer and would reply No to a question.
        testing::ScriptedMessageBoxes answers;
        answers.Answer(c.answer);
        CPasswordRegisterDlg run(profile, answers);
        run.Open();
        Edit(run, res::IDC_PASSWORD)->setText(QStringLiteral("swordfish"));
        Click(run, res::IDOK);
        EXPECT_EQ(run.result_code(), res::IDOK);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].kind, MessageKind::kQuestion);
        EXPECT_EQ(answers.shown()[0].text, kOverwrite);
        EXPECT_EQ(StoredOwner(), c.replaced ? CodeOf("swordfish").toStdString() : "OLDCODE");
        EXPECT_EQ(run.m_strCode, CodeOf("swordfish"));
    }
}

TEST_F(PasswordRegisterDialogTest, APasswordOutsideCp932IsRefusedAtOkWithItsOwnMessage) {
    password()->setText(QStringLiteral("abcde\U0001F511"));
    // The five letters alone would have a code. It is missing because the last character has no
    // CP932 form.
    EXPECT_TRUE(code()->text().isEmpty());
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::kNotice);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("使えない文字")));
    EXPECT_FALSE(SettingsFileExists());
    // The whole password is selected, so the next key typed replaces it.
    EXPECT_EQ(password()->selectedText(), password()->text());
}

TEST_F(PasswordRegisterDialogTest, CancelWritesNothing) {
    // A password that OK would accept, so the missing settings file is due to Cancel and not to a
    // refusal.
    password()->setText(QStringLiteral("swordfish"));
    Click(dialog, res::IDCANCEL);
    EXPECT_EQ(dialog.result_code(), res::IDCANCEL);
    EXPECT_FALSE(SettingsFileExists());
}

TEST_F(PasswordRegisterDialogTest, TheTabKeyNeverReachesTheCodeField) {
    // ClickFocus lets the mouse enter the field, for instance to select the code, but keeps it out
    // of the Tab order.
    EXPECT_EQ(code()->focusPolicy(), Qt::ClickFocus);
    for (QWidget* from :
         {static_cast<QWidget*>(password()), dialog.Item(res::IDOK), dialog.Item(res::IDCANCEL)}) {
        EXPECT_NE(testing::NextTabStop(from), code());
    }
    EXPECT_EQ(dialog.m_editCode, code());
}

// What OK registers is what field 111 shows, so nothing but the password may change it: not
// typing, a paste, a drop or an input method, and not before the field ever had the focus.
TEST_F(PasswordRegisterDialogTest, TheCodeFieldChangesOnlyWithThePassword) {
    password()->setText(QStringLiteral("swordfish"));
    const QString shown = CodeOf("swordfish");
    // Kept as functions so that the same list can run twice, before and after the field gets the
    // focus.
    auto attempts = std::vector<std::pair<const char*, std::function<void()>>>{
        {"drop",
         [&] {
             QMimeData data;
             data.setText(QStringLiteral("ATTACKER"));
             const QPoint at = code()->rect().center();
             // A widget has to accept the drag on entry before it is offered the drop, so both
             // events are sent in that order.
             QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(code(), &enter);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(code(), &drop);
         }},
        {"paste",
         [&] {
             // Ctrl+V is the person's paste; the context menu's Paste follows read-only too.
             QGuiApplication::clipboard()->setText(QStringLiteral("ATTACKER"));
             QTest::keyClick(code(), Qt::Key_V, Qt::ControlModifier);
         }},
        {"input method",
         [&] {
             QInputMethodEvent event(QString(), {});
             // The commit string is the finished text an input method inserts; it arrives without
             // key events, so blocking keys alone would not stop it.
             event.setCommitString(QStringLiteral("ATTACKER"));
             QCoreApplication::sendEvent(code(), &event);
         }},
        {"typing", [&] { QTest::keyClicks(code(), QStringLiteral("zz")); }},
        {"deleting", [&] { QTest::keyClick(code(), Qt::Key_Backspace); }},
    };
    for (const auto& [name, attempt] : attempts) {
        attempt();
        EXPECT_EQ(code()->text(), shown) << name << " before the field had the focus";
    }
    // Sends the focus event with the mouse as its reason, as a click would, because a field could
    // become editable at that moment.
    testing::SendFocus(code(), QEvent::FocusIn, Qt::MouseFocusReason);
    for (const auto& [name, attempt] : attempts) {
        attempt();
        EXPECT_EQ(code()->text(), shown) << name << " after a click into the field";
    }
    // Ties the display to the result: after all attempts, OK stores the code that was shown.
    Click(dialog, res::IDOK);
    EXPECT_EQ(StoredOwner(), shown.toStdString());
}

TEST_F(PasswordRegisterDialogTest, CentresItselfOnTheDesktop) {
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = dialog.frameGeometry();
    // Both halves are rounded down separately. With a desktop 800 wide from x = 0 and a frame 301
    // wide, x is 400 - 150 = 250, whereas halving the difference would give 249.
    EXPECT_EQ(frame.x(), (desktop.x() + desktop.width()) / 2 - frame.width() / 2);
    EXPECT_EQ(frame.y(), (desktop.y() + desktop.height()) / 2 - frame.height() / 2);
}

}  // namespace
}  // namespace morvik::dialogs
