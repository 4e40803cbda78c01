#include "framework/message_boxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "framework/dialog_colors.h"
#include "framework/dialog_font.h"
#include "framework/resource_text.h"
#include "framework/template_dialog.h"
#include "res/resource_ids.h"

namespace morvik::framework {

namespace {

// Point size of message box texts: the size of the dialogs' font.
constexpr int kMessageFontPoints = 10;

void AddButton(QMessageBox& box, const char* text, QMessageBox::ButtonRole role, int answer,
               bool is_default) {
    QPushButton* button = box.addButton(QString::fromUtf8(text), role);
    button->setProperty("morvik_answer", answer);
    if (is_default) {
        box.setDefaultButton(button);
    }
    if (role == QMessageBox::RejectRole || role == QMessageBox::NoRole) {
        box.setEscapeButton(button);
    }
}

// Whether a line may end after c: after the Japanese comma and full stop and their kin, and
// at a space.
bool EndsPhrase(QChar c) {
    static const QString kPhraseEnds = QStringLiteral("、。，．！？）」』 ");
    return kPhraseEnds.contains(c);
}

// A line wider than width broken at the ends of its phrases, each new line as full as it can
// be; a phrase wider than width on its own stays whole (the box wraps it where it must).
QString BreakAtPhrases(const QString& line, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(line) <= width) {
        return line;
    }
    QStringList phrases;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (EndsPhrase(line[i]) && i + 1 < line.size()) {
            phrases << line.mid(start, i + 1 - start);
            start = i + 1;
        }
    }
    phrases << line.mid(start);
    QStringList lines;
    QString current;
    for (const QString& phrase : phrases) {
        if (!current.isEmpty() && metrics.horizontalAdvance(current + phrase) > width) {
            lines << current.trimmed();
            current.clear();
        }
        current += phrase;
    }
    lines << current.trimmed();
    return lines.join(QLatin1Char('\n'));
}

// QMessageBox wraps a text wider than half the screen (500 pixels at most) anywhere, and
// Japanese, without spaces, then breaks inside a word ("ませ/んでした"). The box is made as wide
// as the text's longest line instead; a line too long for the screen is broken at the ends of
// its phrases first.
void KeepLinesWhole(QMessageBox& box, const QString& text) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen =
        box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
    if (label == nullptr || screen == nullptr) {
        return;
    }
    // The icon, the margins and the frame take about this much of the screen's width.
    constexpr int kBesideText = 120;
    const int room = std::max(screen->availableGeometry().width() - kBesideText, 0);
    const QFontMetrics metrics(box.font());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = BreakAtPhrases(line, metrics, room);
    }
    const QString shown = lines.join(QLatin1Char('\n'));
    if (shown != text) {
        box.setText(shown);
    }
    const int longest = metrics.size(0, shown).width() + 2;
    label->setMinimumWidth(std::min(longest, room));
}

// Whether a box can stand over owner: a window that is shown and mapped. One that is still on
// its way (the main window while its view fills itself) would place the box at its own
// unframed corner.
bool CanOwn(const QWidget* owner) {
    if (owner == nullptr) {
        return false;
    }
    const QWidget* window = owner->window();
    return window->isVisible() && window->windowHandle() != nullptr &&
           window->windowHandle()->isExposed();
}

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr || !window.isVisible()) {
        return;
    }
    const QRect area = screen->availableGeometry();
    QSize frame = window.frameGeometry().size();
    if (frame.width() < window.width() || frame.height() < window.height()) {
        // A frame the window manager is still laying out can be smaller than the window
        // itself: the window alone is the better measure then.
        frame = window.size();
    }
    window.move(area.x() + (area.width() - frame.width()) / 2,
                area.y() + (area.height() - frame.height()) / 2);
}

}  // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(MessageKind kind, const QString& text,
                                             QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    if (parent == nullptr) {
        // Ownerless, a box is a window of its own, centred on the screen: as a dialog, Qt
        // would make it transient for a leader window that is never shown.
        box->setWindowFlags((box->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    }
    box->setWindowTitle(ResourceString(res::IDS_APP_TITLE));
    box->setText(text);
    box->setTextFormat(Qt::PlainText);
    box->setFont(DialogFont("System", kMessageFontPoints));
    KeepLinesWhole(*box, text);
    ApplyDialogColors(*box);
    switch (kind) {
        case MessageKind::kNotice:
            box->setIcon(QMessageBox::Warning);
            AddButton(*box, "OK", QMessageBox::AcceptRole, res::IDOK, true);
            break;
        case MessageKind::kStop:
            box->setIcon(QMessageBox::Critical);
            AddButton(*box, "OK", QMessageBox::AcceptRole, res::IDOK, true);
            break;
        case MessageKind::kQuestion:
            box->setIcon(QMessageBox::Question);
            AddButton(*box, "はい(&Y)", QMessageBox::YesRole, res::IDYES, false);
            AddButton(*box, "いいえ(&N)", QMessageBox::NoRole, res::IDNO, true);
            break;
        case MessageKind::kRetryCancel:
            box->setIcon(QMessageBox::Warning);
            AddButton(*box, "再試行(&R)", QMessageBox::AcceptRole, res::IDRETRY, true);
            AddButton(*box, "キャンセル", QMessageBox::RejectRole, res::IDCANCEL, false);
            break;
    }
    if (kind == MessageKind::kNotice || kind == MessageKind::kStop) {
        // Escape and the close button answer OK, the only answer there is.
        box->setEscapeButton(box->defaultButton());
    }
    FollowOwnerStacking(*box);
    return box;
}

int QtMessageBoxes::Show(MessageKind kind, const QString& text) {
    // A box shown while a dialog runs belongs to that dialog, or it could open behind it.
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr && CanOwn(parent_)) {
        owner = parent_;
    }
    const std::unique_ptr<QMessageBox> box = BuildMessageBox(kind, text, owner);
    if (owner == nullptr) {
        // Qt centres an ownerless box before it has its final size (QMessageBox sizes itself
        // as it is shown, and more so at 2x); it is centred again once shown.
        QTimer::singleShot(0, box.get(), [shown = box.get()] { CentreOnScreen(*shown); });
    }
    // Noted while the box is still shown: the next dialog opens framed like it.
    QObject::connect(box.get(), &QMessageBox::buttonClicked, box.get(),
                     [&box] { RememberWindowFrame(*box); });
    box->exec();
    const QAbstractButton* clicked = box->clickedButton();
    if (clicked == nullptr) {
        return kind == MessageKind::kQuestion      ? res::IDNO
               : kind == MessageKind::kRetryCancel ? res::IDCANCEL
                                                   : res::IDOK;
    }
    return clicked->property("morvik_answer").toInt();
}

}  // namespace morvik::framework
