/*
 * Checks the layer the dialogs are built on: unit conversion, fonts, controls made from templates,
 * message boxes, data exchange, centring and file choice. Tests that need no modal loop open a
 * dialog and click its controls directly, with a recorder standing in for message boxes. Tests of
 * a real modal loop start a polling timer first, because the call that shows the window returns
 * only once it is closed. Two small dialog classes isolate data exchange and centring from the
 * application's own dialogs. The current directory belongs to the whole process, so the fixture
 * that changes it also puts it back.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "files/messages.h"
#include "framework/control_set.h"
#include "framework/dialog_colors.h"
#include "framework/dialog_font.h"
#include "framework/dialog_units.h"
#include "framework/message_boxes.h"
#include "framework/open_file_dialog.h"
#include "framework/template_dialog.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "scripted_message_boxes.h"
#include "support/temp_dir.h"

namespace morvik::framework {
namespace {

using morvik::testing::ScriptedMessageBoxes;

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height, so 4 and 8 units must give exactly one base width and one base height.
TEST(DialogUnits, AreQuartersAndEighthsOfTheFontsCharacterCell) {
    const QFont font = DialogFont("FixedSys", 10);
    const DialogUnits units(font);
    const QFontMetrics metrics(font);
    EXPECT_EQ(units.base_height(), metrics.height());
    EXPECT_GT(units.base_width(), 0);
    EXPECT_EQ(units.ToPixelsX(4), units.base_width());
    EXPECT_EQ(units.ToPixelsY(8), units.base_height());
    EXPECT_EQ(units.ToPixelsX(0), 0);
    // Position and size scale alike: x 4 / 4 = 1 base width, y 8 / 8 = 1 base height, width 40 / 4
    // = 10 base widths, height 16 / 8 = 2 base heights.
    EXPECT_EQ(units.ToPixels({4, 8, 40, 16}),
              QRect(units.base_width(), units.base_height(), 10 * units.base_width(),
                    2 * units.base_height()));
}

TEST(DialogFont, FixedSysAndSystemBecomeTheJapaneseFont) {
    const QString family = JapaneseFontFamily();
    if (family.isEmpty()) {
        // A missing font fails the run where CI is "true" and only skips the test elsewhere. FAIL
        // returns from the test, so the skip below is not reached after it.
        if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true") {
            FAIL() << "the Japanese font (fonts-ipafont-gothic) is not installed";
        }
        GTEST_SKIP() << "the Japanese font (fonts-ipafont-gothic) is not installed";
    }
    EXPECT_EQ(DialogFont("FixedSys", 10).family(), family);
    EXPECT_EQ(DialogFont("System", 10).family(), family);
    EXPECT_EQ(DialogFont("FixedSys", 10).pointSize(), 10);
    // A face other than those two, here Courier, gets the application's own family and not the one
    // asked for.
    EXPECT_EQ(DialogFont("Courier", 9).family(), QApplication::font().family());
}

// Builds the controls of the delete options template on a bare widget, with no dialog around them,
// so that placement, lookup, grouping and tab order can be checked alone.
class ControlSetTest : public ::testing::Test {
  protected:
    QWidget parent;
    // Must stay declared after parent: it is constructed on that widget and has to be destroyed
    // before it. The template has to exist, as the pointer found is dereferenced at once.
    ControlSet controls{parent, *res::FindDialogTemplate(res::IDD_DELETE_OPTIONS)};
};

TEST_F(ControlSetTest, PlacesEveryControlAtItsTemplatePosition) {
    const res::DialogTemplate& t = controls.dialog_template();
    // Stops the test if the counts differ, since the loop uses one index for both lists. Control i
    // must belong to template entry i, so the control list keeps the template order.
    ASSERT_EQ(controls.controls().size(), t.controls.size());
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        EXPECT_EQ(controls.controls()[i]->geometry(), controls.units().ToPixels(t.controls[i].rect))
            << i;
    }
    EXPECT_EQ(controls.size(), controls.units().ToPixels(t.rect).size());
}

TEST_F(ControlSetTest, FindsControlsByIdWithTheirKindAndText) {
    auto* ok = controls.ItemAs<QPushButton>(res::IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(controls.ItemAs<QPushButton>(res::IDC_SAVE_DELETE_OPTIONS)->text(),
              QStringLiteral("保存(&S)"));
    EXPECT_EQ(controls.ItemAs<QRadioButton>(res::IDC_ASK_ENCRYPTED)->text(),
              QStringLiteral("暗号化ファイルを削除するとき確認する。"));
    // An id the template lacks gives null. ItemAs also gives null when the control exists but is
    // of another class: IDOK is a push button, not a line edit.
    EXPECT_EQ(controls.Item(999), nullptr);
    EXPECT_EQ(controls.ItemAs<QLineEdit>(res::IDOK), nullptr);
}

// Qt by default makes radio buttons of one parent exclude each other, so two groups in one dialog
// need explicit grouping. A choice in the first group must leave the second alone, and a new
// choice in the same group must clear the old one.
TEST_F(ControlSetTest, RadioGroupsFollowTheGroupMarks) {
    auto radio = [&](int id) { return controls.ItemAs<QRadioButton>(id); };
    radio(res::IDC_DELETE_ORIGINAL)->click();
    radio(res::IDC_ASK_ENCRYPTED)->click();
    EXPECT_TRUE(radio(res::IDC_DELETE_ORIGINAL)->isChecked());
    EXPECT_TRUE(radio(res::IDC_ASK_ENCRYPTED)->isChecked());
    radio(res::IDC_KEEP_ORIGINAL)->click();
    EXPECT_FALSE(radio(res::IDC_DELETE_ORIGINAL)->isChecked());
    EXPECT_TRUE(radio(res::IDC_ASK_ENCRYPTED)->isChecked());
}

TEST_F(ControlSetTest, TabStopsFollowTheTemplateOrderAndSkipTheRest) {
    QWidget* ok = controls.Item(res::IDOK);
    // OK is the first stop although the radio buttons follow it in the chain; the checks below go
    // on from there.
    EXPECT_EQ(controls.FirstTabStop(), ok);
    // With no radio button checked, Tab passes both groups by.
    EXPECT_EQ(testing::NextTabStop(ok), controls.Item(res::IDCANCEL));
    EXPECT_EQ(testing::NextTabStop(controls.Item(res::IDCANCEL)),
              controls.Item(res::IDC_SAVE_DELETE_OPTIONS));
    // The rest of the chain keeps the template order.
    EXPECT_EQ(ok->nextInFocusChain(), controls.Item(res::IDC_KEEP_ORIGINAL));
    // nextInFocusChain also returns widgets that Tab would pass by, so it shows that the unchecked
    // radio buttons still hold their places between OK and Cancel.
    EXPECT_EQ(controls.Item(res::IDC_ASK_ENCRYPTED)->nextInFocusChain(),
              controls.Item(res::IDCANCEL));
}

TEST_F(ControlSetTest, GroupBoxesLieUnderTheButtonsTheyFrame) {
    // childAt finds nothing outside the parent's own rectangle, so the bare parent first has to be
    // as large as the template.
    parent.resize(controls.size());
    QWidget* radio = controls.Item(res::IDC_KEEP_ENCRYPTED);
    // The button's centre lies inside the group box's frame as well. childAt returns the topmost
    // child, so a box stacked above the button would be returned instead and would also take the
    // mouse clicks.
    EXPECT_EQ(parent.childAt(radio->geometry().center()), radio);
}

TEST(MessageBoxes, HaveTheCaptionIconsAndJapaneseButtonsOfEachKind) {
    struct Case {
        MessageKind kind;
        QMessageBox::Icon icon;
        QStringList buttons;
        QString default_button;
    };
    // The question defaults to No, so a hasty Enter does not confirm it, while the retry box
    // defaults to trying again. Button texts include the mnemonic in brackets, because text()
    // returns it too.
    const Case cases[] = {
        {MessageKind::kNotice, QMessageBox::Warning, {"OK"}, "OK"},
        {MessageKind::kStop, QMessageBox::Critical, {"OK"}, "OK"},
        {MessageKind::kQuestion, QMessageBox::Question, {"はい(&Y)", "いいえ(&N)"}, "いいえ(&N)"},
        {MessageKind::kRetryCancel,
         QMessageBox::Warning,
         {"再試行(&R)", "キャンセル"},
         "再試行(&R)"},
    };
    for (const Case& c : cases) {
        const auto box = BuildMessageBox(c.kind, QStringLiteral("本文"), nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Morvik"));
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->text(), QStringLiteral("本文"));
        QStringList texts;
        for (const QAbstractButton* button : box->buttons()) {
            texts << button->text();
        }
        // Both lists are sorted before comparing, as the order in which the box returns its
        // buttons is not what this test is about.
        texts.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(box->defaultButton()->text(), c.default_button);
        EXPECT_EQ(box->palette().color(QPalette::Window), kDialogBackground);
        EXPECT_EQ(box->palette().color(QPalette::WindowText), kDialogText);
    }
}

// Runs a real message box; a timer presses the button with the given text once the box's
// loop runs (an empty text: the Escape key). Checked after the loop has ended.
int ShowAndPress(MessageKind kind, const QString& button_text) {
    // A repeating timer, not a single shot: a tick that comes before the box is the active modal
    // widget does nothing, and the next one tries again.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll, button_text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        // Stopped before the box is answered, so that no later tick acts on a box that is closing.
        // From here on nothing else will close it: a non-empty button_text must equal a button's
        // text exactly, mnemonic included, or Show does not return.
        poll.stop();
        if (button_text.isEmpty()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == button_text) {
                button->click();
            }
        }
    });
    // Has to be started before Show, which blocks in the box's own event loop; that loop is what
    // delivers the ticks. Both locals outlive it, so the reference the lambda holds stays valid.
    poll.start();
    QtMessageBoxes boxes;
    return boxes.Show(kind, QStringLiteral("本文"));
}

TEST(MessageBoxes, ShowEachLineOfAJapaneseTextWholeWithoutBreakingAWord) {
    // Texts of the catalogue whose lines are wider than half a small screen.
    const QString texts[] = {
        QString::fromUtf8(files::FormatMessage(files::kRestoreNotVerified,
                                               {"/home/person/documents/report-2026.AN"})
                              .c_str()),
        QString::fromUtf8(files::FormatMessage(files::kNameCannotBeStored, {"report.txt"}).c_str()),
        QString::fromUtf8(files::kBatchStopped.data(),
                          static_cast<qsizetype>(files::kBatchStopped.size())),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const auto box = BuildMessageBox(MessageKind::kNotice, text, nullptr);
        // Shown without a modal loop; processing the pending events lets the layout settle before
        // the label is measured.
        box->show();
        QApplication::processEvents();
        // This is the object name Qt itself gives the label that holds a message box's text.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        const QFontMetrics metrics(label->font());
        // A text with two line feeds counts as three lines, so its label may need at most three
        // line spacings plus 2 pixels. One wrapped line would add a fourth spacing and go over
        // that.
        const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
        // As many lines as the text has: none of them was broken.
        EXPECT_LE(label->heightForWidth(label->width()),
                  static_cast<int>(lines) * metrics.lineSpacing() + 2);
        // size() honours the line feeds and so gives the width of the longest line; the label must
        // be at least that wide.
        EXPECT_GE(label->width(), metrics.size(0, text).width());
        box->hide();
    }
}

TEST(QtMessageBoxes, AnswerWithTheButtonPressed) {
    EXPECT_EQ(ShowAndPress(MessageKind::kNotice, QStringLiteral("OK")), res::IDOK);
    EXPECT_EQ(ShowAndPress(MessageKind::kStop, QStringLiteral("OK")), res::IDOK);
    EXPECT_EQ(ShowAndPress(MessageKind::kQuestion, QStringLiteral("はい(&Y)")), res::IDYES);
    EXPECT_EQ(ShowAndPress(MessageKind::kQuestion, QStringLiteral("いいえ(&N)")), res::IDNO);
    EXPECT_EQ(ShowAndPress(MessageKind::kRetryCancel, QStringLiteral("再試行(&R)")), res::IDRETRY);
    EXPECT_EQ(ShowAndPress(MessageKind::kRetryCancel, QStringLiteral("キャンセル")), res::IDCANCEL);
}

// An empty button text makes the helper send Escape. It must pick the answer that commits to
// nothing: No for a question, Cancel for a retry. A notice has a single button, so Escape counts
// as OK.
TEST(QtMessageBoxes, EscapeAnswersNoOrCancelOrOk) {
    EXPECT_EQ(ShowAndPress(MessageKind::kQuestion, QString()), res::IDNO);
    EXPECT_EQ(ShowAndPress(MessageKind::kRetryCancel, QString()), res::IDCANCEL);
    EXPECT_EQ(ShowAndPress(MessageKind::kNotice, QString()), res::IDOK);
}

// A dialog with one validated field, to drive the framework's exchange on its own.
class OneFieldDialog final : public TemplateDialog {
  public:
    // Borrows the encryption template for its controls, but exchanges just the code field, so no
    // other field can affect the outcome.
    explicit OneFieldDialog(MessageBoxes& boxes) : TemplateDialog(res::IDD_ENCRYPT, boxes) {}
    QString m_strCode;

  protected:
    void DoDataExchange(DataExchange& exchange) override {
        // The one link between the field and the member. OK reads the text through it, and the
        // length limit given here decides whether the dialog may end.
        exchange.Text(res::IDC_RECIPIENT_CODE, m_strCode, kMaxFieldChars);
    }
};

TEST(DataExchange, RefusesMoreThan255CharactersAndSelectsTheField) {
    ScriptedMessageBoxes boxes;
    OneFieldDialog dialog(boxes);
    dialog.Open();
    auto* edit = dialog.ItemAs<QLineEdit>(res::IDC_RECIPIENT_CODE);
    // 256 is the shortest length refused and 255, tried further down, the longest accepted, so the
    // two together pin the limit despite the message's "less than 255".
    edit->setText(QString(256, QChar(0x3042)));
    dialog.ItemAs<QPushButton>(res::IDOK)->click();
    // 0 means the dialog has not ended: the refusal keeps it open, which is why the same object
    // can be corrected and confirmed below.
    EXPECT_EQ(dialog.result_code(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::kNotice);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("255 文字数よりも少なく入力してください。"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_TRUE(dialog.m_strCode.isEmpty());

    edit->setText(QString(255, QChar(0x3042)));
    dialog.ItemAs<QPushButton>(res::IDOK)->click();
    EXPECT_EQ(dialog.result_code(), res::IDOK);
    EXPECT_EQ(dialog.m_strCode.size(), 255);
    // Still the single box from the first attempt, so the accepted text raised no message.
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST(DataExchange, CountsCharactersNotUtf16Units) {
    ScriptedMessageBoxes boxes;
    OneFieldDialog dialog(boxes);
    dialog.Open();
    // 255 characters outside the basic plane: 510 UTF-16 units.
    QString text;
    for (int i = 0; i < 255; ++i) {
        text += QString::fromUcs4(U"\U0001F511", 1);
    }
    dialog.ItemAs<QLineEdit>(res::IDC_RECIPIENT_CODE)->setText(text);
    dialog.ItemAs<QPushButton>(res::IDOK)->click();
    // Counting UTF-16 units would give 510 and refuse this text; counted as characters it is
    // exactly at the limit of 255.
    EXPECT_EQ(dialog.result_code(), res::IDOK);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(TemplateDialog, EscapeAndTheCloseButtonCancel) {
    ScriptedMessageBoxes boxes;
    OneFieldDialog by_escape(boxes);
    by_escape.Open();
    // QDialog turns the Escape key into a call of reject, so calling it directly takes the same
    // path without a key event.
    by_escape.reject();
    EXPECT_EQ(by_escape.result_code(), res::IDCANCEL);
    EXPECT_FALSE(by_escape.isVisible());

    OneFieldDialog by_button(boxes);
    by_button.Open();
    by_button.ItemAs<QPushButton>(res::IDCANCEL)->click();
    EXPECT_EQ(by_button.result_code(), res::IDCANCEL);
}

// A dialog that centres itself, with the frame the window manager reports given by the test.
class ScriptedFrameDialog final : public TemplateDialog {
  public:
    explicit ScriptedFrameDialog(MessageBoxes& boxes) : TemplateDialog(res::IDD_ENCRYPT, boxes) {}
    // Starts with zero margins, so the dialog opens as if it had no frame yet; a test then sets
    // the margins the window manager would report next.
    QMargins frame;

  protected:
    // Centres during initialisation, while the frame is still unknown. The position therefore has
    // to be corrected when the frame becomes known, which is what the centring tests drive.
    bool OnInitDialog() override {
        TemplateDialog::OnInitDialog();
        CenterOnDesktop();
        return true;
    }
    // Replaces the real frame measurement, so the outcome does not depend on the platform's window
    // manager.
    QMargins WindowFrame() const override { return frame; }
};

TEST(TemplateDialog, EndsCentredForTheFinalFrameWhateverFramesComeBefore) {
    const QMargins final_frame(4, 23, 4, 4);
    struct Case {
        const char* what;
        std::vector<QMargins> frames;  // as the window manager reports them, one per event
    };
    // Until its frame is laid out, the frame a window manager reparented the window into can
    // be 1x1 at the window's corner, or of full size with the window not yet moved inside it.
    ScriptedMessageBoxes boxes;
    // A throwaway dialog supplies the size, which the 1x1 frame below is computed from.
    const QSize size = ScriptedFrameDialog(boxes).size();
    // Negative margins shrink the outer size to one pixel: for a window 300 wide the right margin
    // is 1 - 300 = -299, and 300 - 299 = 1.
    const QMargins one_pixel(0, 0, 1 - size.width(), 1 - size.height());
    // The same total as the final frame, 4 + 4 = 8 across and 23 + 4 = 27 down, but all of it to
    // the right and below: the outer size is right while the window still sits at the frame's
    // corner.
    const QMargins at_corner(0, 0, 8, 27);
    const Case cases[] = {
        {"framed at once", {final_frame}},
        {"a 1x1 frame first", {one_pixel, final_frame}},
        {"the window at the frame's corner first", {at_corner, final_frame}},
        {"both steps first", {one_pixel, at_corner, final_frame}},
        {"a 1x1 frame after the final one", {final_frame, one_pixel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedFrameDialog dialog(boxes);
        dialog.Open();
        for (const QMargins& frame : c.frames) {
            dialog.frame = frame;
            // Each frame is followed by one update event, sent synchronously, so the dialog has
            // dealt with it before the next frame is set.
            QEvent update(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(&dialog, &update);
        }
        const QRect screen = dialog.screen()->geometry();
        // The expected place is worked out from the final frame, not from the last one reported.
        // In the last case a 1x1 frame arrives afterwards and must not move the window.
        const QSize outer = dialog.size().grownBy(final_frame);
        // geometry() leaves out the frame, so the left margin is added after centring the outer
        // size. On a screen 800 wide starting at 0, a window 300 wide has an outer width of 308
        // and lands at 400 - 154 + 4 = 250.
        EXPECT_EQ(dialog.geometry().x(),
                  screen.x() + screen.width() / 2 - outer.width() / 2 + final_frame.left());
        EXPECT_EQ(dialog.geometry().y(),
                  screen.y() + screen.height() / 2 - outer.height() / 2 + final_frame.top());
    }
}

TEST(TemplateDialog, StaysWhereThePersonFoundItOnceTheyAct) {
    ScriptedMessageBoxes boxes;
    ScriptedFrameDialog dialog(boxes);
    dialog.Open();
    const QPoint shown_at = dialog.pos();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // The key press counts as the person acting, and it has to come before the new frame, since it
    // is what ends the automatic centring.
    QCoreApplication::sendEvent(&dialog, &press);
    // Recentring for this frame would show: the equal side margins cancel out, but 23 above and 4
    // below would put the window 9 or 10 pixels lower.
    dialog.frame = QMargins(4, 23, 4, 4);
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&dialog, &update);
    EXPECT_EQ(dialog.pos(), shown_at);
}

TEST(TemplateDialog, HasTheTemplatesCaptionSizeAndColours) {
    ScriptedMessageBoxes boxes;
    OneFieldDialog dialog(boxes);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("暗号化"));
    // The template's size, 195 by 79 units, is the size inside the frame: 48.75 base widths by
    // 9.875 base heights before rounding.
    EXPECT_EQ(dialog.size(), dialog.controls().units().ToPixels({0, 0, 195, 79}).size());
    EXPECT_EQ(dialog.palette().color(QPalette::Window), kDialogBackground);
    EXPECT_EQ(dialog.palette().color(QPalette::WindowText), kDialogText);
}

// A list alternates descriptions and patterns, separated by bars, and ends with two bars. That
// ending must not produce an empty fourth filter.
TEST(FileFilter, ParsesTheOriginalFilterLists) {
    const auto filters = ParseFileFilter(
        QStringLiteral("AllFiles (*.*)|*.*|TextFiles (*.TXT)|*.TXT|LogFiles (*.log)|*.log||"));
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].description, QStringLiteral("AllFiles (*.*)"));
    EXPECT_EQ(filters[0].patterns, QStringList{QStringLiteral("*.*")});
    EXPECT_EQ(filters[2].patterns, QStringList{QStringLiteral("*.log")});
    const auto restore =
        ParseFileFilter(QStringLiteral("暗号化Files (*.AN)|*.AN|AllFiles (*.*)|*.*||"));
    ASSERT_EQ(restore.size(), 2u);
    EXPECT_EQ(restore[0].description, QStringLiteral("暗号化Files (*.AN)"));
    // One filter can hold several patterns, split at the semicolon. The outer parentheses keep the
    // comma inside the braces from being taken as a macro argument separator.
    EXPECT_EQ((ParseFileFilter(QStringLiteral("Both|*.a;*.b||"))[0].patterns),
              (QStringList{QStringLiteral("*.a"), QStringLiteral("*.b")}));
}

TEST(FileFilter, MatchesEveryFileForStarDotStarAndExtensionsInAnyCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // "*.*" accepts names with no dot at all, such as README, which a plain glob would not. An
    // extension pattern has to match up to the end of the name, dot included, so x.ANX, xAN and
    // notes.txt.bak fail.
    const Case cases[] = {
        {"README", "*.*", true},       {".profile", "*.*", true},
        {"a.b.c", "*.*", true},        {"x.AN", "*.AN", true},
        {"x.an", "*.AN", true},        {"x.An", "*.AN", true},
        {"x.ANX", "*.AN", false},      {"xAN", "*.AN", false},
        {"notes.txt", "*.TXT", true},  {"notes.txt.bak", "*.TXT", false},
        {"server.LOG", "*.log", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesFileFilter(QString::fromUtf8(c.name), {QString::fromUtf8(c.pattern)}),
                  c.matches)
            << c.name << " ~ " << c.pattern;
    }
}

TEST(OpenFileDialog, ShowsTheOriginalDescriptionsAndStartsInTheCurrentDirectory) {
    const auto dialog =
        BuildOpenFileDialog(nullptr, QStringLiteral("復元するファイルの選択"),
                            QStringLiteral("暗号化Files (*.AN)|*.AN|AllFiles (*.*)|*.*||"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("復元するファイルの選択"));
    // The descriptions appear as written, with the patterns not appended a second time by the
    // dialog.
    EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("暗号化Files (*.AN)"),
                                                  QStringLiteral("AllFiles (*.*)")}));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // Both sides are made canonical, so that a symbolic link in the path can't make equal
    // directories look different.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir::current().canonicalPath());
}

// Runs the open-file dialog modally; a timer finds it once its loop runs and either chooses
// the file or cancels. Everything is checked after the loop has ended.
std::optional<QString> RunAndAnswer(const QString& choose) {
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll, choose] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        // Stopped before answering, so the dialog is answered once. An empty name stands for
        // cancelling.
        poll.stop();
        if (choose.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(choose);
            // accept is protected in QFileDialog but public in QDialog. The cast only gets past
            // the access check; the call is virtual and still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    poll.start();
    return RunOpenFileDialog(nullptr, QStringLiteral("復元するファイルの選択"),
                             QStringLiteral("暗号化Files (*.AN)|*.AN|AllFiles (*.*)|*.*||"));
}

// Gives each test a temporary directory with sub/data.an in it and makes that directory current,
// so a change into sub can be told from no change.
class CurrentDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir(Path()).mkdir(QStringLiteral("sub"));
        QFile file(Path() + QStringLiteral("/sub/data.an"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir::setCurrent(Path()));
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time dir_ goes, and later tests start where they would have without this one.
    void TearDown() override { QDir::setCurrent(previous_); }
    // Canonical, because the tests compare paths as strings and the temporary directory may be
    // reached through a symbolic link.
    QString Path() const {
        return QDir(QString::fromStdString(dir_.path().string())).canonicalPath();
    }

  private:
    morvik::testing::TempDir dir_;
    // Taken when the fixture is constructed, before SetUp changes the directory; reading it any
    // later would save the wrong one.
    QString previous_ = QDir::currentPath();
};

TEST_F(CurrentDirectoryTest, OkMakesTheChosenFilesDirectoryCurrent) {
    const std::optional<QString> chosen = RunAndAnswer(Path() + QStringLiteral("/sub/data.an"));
    EXPECT_EQ(chosen, Path() + QStringLiteral("/sub/data.an"));
    // The change outlives the dialog: the process now stands in sub, not in the directory the
    // dialog was opened from.
    EXPECT_EQ(QDir::current().canonicalPath(), Path() + QStringLiteral("/sub"));
    // The modal loop has ended, so a window still visible here would be one the call failed to
    // close.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->isVisible()) << "left open: " << window->metaObject()->className();
    }
}

TEST_F(CurrentDirectoryTest, CancelLeavesTheCurrentDirectoryAlone) {
    // Cancelling gives no value at all, which is distinct from an empty file name.
    EXPECT_EQ(RunAndAnswer(QString()), std::nullopt);
    EXPECT_EQ(QDir::current().canonicalPath(), Path());
}

}  // namespace
}  // namespace morvik::framework
