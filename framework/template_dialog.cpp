#include "framework/template_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "framework/dialog_colors.h"
#include "framework/resource_text.h"
#include "framework/template_edit.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace morvik::framework {

namespace {

// The frame the window manager last gave a window of the program: the best guess for the next
// one before it is framed.
QMargins g_last_frame;

QMargins FrameOf(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

// Between reparenting a window into its frame and laying that frame out, a window manager
// can leave the frame smaller than the window (Qt then reads margins that are negative on the
// right and bottom). Such a frame is no frame to centre by or to remember.
bool IsWholeFrame(const QMargins& frame) {
    return !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 &&
           frame.bottom() >= 0;
}

const res::DialogTemplate& TemplateOrDie(int id) {
    const res::DialogTemplate* found = res::FindDialogTemplate(id);
    Q_ASSERT_X(found != nullptr, "TemplateDialog", "no such dialog template");
    return *found;
}

Qt::WindowFlags FlagsOf(const res::DialogTemplate& dialog_template, const QWidget* parent) {
    // An ownerless dialog (the start-up ones) is a window of its own: as a dialog, Qt would
    // make it transient for a leader window that is never shown, and a taskbar would leave
    // it out.
    Qt::WindowFlags flags = (parent != nullptr ? Qt::Dialog : Qt::Window) |
                            Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((dialog_template.style & res::kSysMenu) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    return flags;
}

}  // namespace

TemplateDialog::TemplateDialog(int template_id, MessageBoxes& message_boxes, QWidget* parent)
    : QDialog(parent, FlagsOf(TemplateOrDie(template_id), parent)),
      message_boxes_(message_boxes),
      controls_(*this, TemplateOrDie(template_id)) {
    const res::DialogTemplate& t = controls_.dialog_template();
    setWindowTitle(QString::fromUtf8(t.caption.data(), static_cast<qsizetype>(t.caption.size())));
    ApplyDialogColors(*this);
    setFixedSize(controls_.size());
    // QDialog's own Enter and Escape handling reach accept() and reject() below; the two
    // standard buttons are routed here.
    OnClicked(res::IDOK, [this] { OnOK(); });
    OnClicked(res::IDCANCEL, [this] { OnCancel(); });
}

TemplateDialog::~TemplateDialog() = default;

int TemplateDialog::DoModal() {
    setModal(true);
    Open();
    if (result_code_ == 0) {
        exec();
    }
    return result_code_;
}

void TemplateDialog::Open() {
    result_code_ = 0;
    const bool focus_first = OnInitDialog();
    if (result_code_ != 0) {
        return;
    }
    if (!centred_) {
        // A dialog placed at its template position this time is not centred again once framed.
        recentre_when_framed_ = false;
        PlaceBeforeShow();
    }
    FollowOwnerStacking(*this);
    show();
    centred_ = false;
    activateWindow();
    if (focus_first) {
        if (QWidget* first = controls_.FirstTabStop()) {
            // The dialog manager selects the whole text of an edit field that gets the first
            // focus; a focus handler of the field may then choose another selection.
            if (auto* edit = qobject_cast<QLineEdit*>(first)) {
                edit->selectAll();
            }
            first->setFocus(Qt::TabFocusReason);
        }
    }
}

std::optional<int> TemplateDialog::ReadRadioGroup(int first_id, int count) const {
    for (int value = 0; value < count; ++value) {
        const auto* button = ItemAs<QAbstractButton>(first_id + value);
        if (button != nullptr && button->isChecked()) {
            return value;
        }
    }
    return std::nullopt;
}

void TemplateDialog::CheckRadioButton(int first_id, int count, int value) {
    if (value < 0 || value >= count) {
        return;
    }
    if (auto* button = ItemAs<QAbstractButton>(first_id + value)) {
        button->setChecked(true);
    }
}

bool TemplateDialog::UpdateData(bool save) {
    DataExchange exchange(*this, save);
    DoDataExchange(exchange);
    return !exchange.failed();
}

void TemplateDialog::accept() {
    OnOK();
}

void TemplateDialog::reject() {
    OnCancel();
}

bool TemplateDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void TemplateDialog::OnOK() {
    if (UpdateData(true)) {
        EndDialog(res::IDOK);
    }
}

void TemplateDialog::OnCancel() {
    EndDialog(res::IDCANCEL);
}

void TemplateDialog::DoDataExchange(DataExchange&) {}

void TemplateDialog::EndDialog(int code) {
    result_code_ = code;
    QDialog::done(code);
}

QScreen* TemplateDialog::HomeScreen() const {
    if (const QWidget* owner = parentWidget()) {
        if (QScreen* owners = owner->window()->screen()) {
            return owners;
        }
    }
    return screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
}

QMargins TemplateDialog::WindowFrame() const {
    const QWindow* handle = windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

QMargins TemplateDialog::ExpectedFrame() {
    // Some platforms know the frame as soon as the window exists. Under X11 the window manager
    // frames the dialog only once it is shown, and lays the frame out a moment after; until
    // then its frame will match that of the program's other framed windows: the owner's, any
    // shown one, or the last one framed.
    winId();
    if (const QMargins known = WindowFrame(); IsWholeFrame(known)) {
        return known;
    }
    if (const QWidget* owner = parentWidget(); owner != nullptr && owner->window()->isVisible()) {
        if (const QMargins owners = FrameOf(*owner->window()); IsWholeFrame(owners)) {
            return owners;
        }
    }
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top != this && top->isVisible() && top->isWindow()) {
            if (const QMargins tops = FrameOf(*top); IsWholeFrame(tops)) {
                return tops;
            }
        }
    }
    return g_last_frame;
}

void TemplateDialog::MoveFrameTo(QPoint frame_top_left, const QMargins& frame) {
    // The client area goes inside the given frame. Qt's move() adds the frame it last heard
    // of, which is none before the window manager framed the dialog and may be a half-built
    // one just after, so the client area is placed by the difference instead.
    const QPoint client_top_left = frame_top_left + QPoint(frame.left(), frame.top());
    move(pos() + (client_top_left - geometry().topLeft()));
}

void TemplateDialog::PlaceBeforeShow() {
    const QScreen* home = HomeScreen();
    if (home == nullptr) {
        return;
    }
    const QRect area = home->availableGeometry();
    const QMargins margins = ExpectedFrame();
    const QSize frame = size().grownBy(margins);
    QPoint at;
    if (const QWidget* owner = parentWidget(); owner != nullptr && owner->window()->isVisible()) {
        // Over the middle of the owner, as the framework placed every owned dialog that did
        // not place itself, kept inside the owner's screen.
        const QRect owner_frame = owner->window()->frameGeometry();
        at = owner_frame.center() - QPoint(frame.width() / 2, frame.height() / 2);
        at.setX(
            std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - frame.width())));
        at.setY(
            std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    } else {
        // An ownerless dialog stands at its template position, counted from the screen's corner.
        const res::DialogTemplate& t = controls_.dialog_template();
        const DialogUnits& units = controls_.units();
        at = home->geometry().topLeft() +
             QPoint(units.ToPixelsX(t.rect.x), units.ToPixelsY(t.rect.y));
    }
    MoveFrameTo(at, margins);
}

void TemplateDialog::CenterOnDesktop() {
    const QScreen* home = HomeScreen();
    if (home == nullptr) {
        return;
    }
    // The original halved the screen's right and bottom edges, which is the middle only for
    // a screen that starts at 0,0; the halves of the screen's own size are the middle of any
    // screen. Each half is still computed on its own with integer division.
    const QRect desktop = home->geometry();
    const QMargins margins = ExpectedFrame();
    const QSize frame = size().grownBy(margins);
    MoveFrameTo(QPoint(desktop.x() + desktop.width() / 2 - frame.width() / 2,
                       desktop.y() + desktop.height() / 2 - frame.height() / 2),
                margins);
    centred_for_ = margins;
    if (!isVisible()) {
        // Placed before it is shown, so that it appears where it stays.
        centred_ = true;
        recentre_when_framed_ = true;
    }
    update();
}

bool TemplateDialog::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // The window manager may frame the dialog differently from the estimate (the first window
    // of a run has nothing to estimate from), and it builds the frame in steps, in an order
    // that races with the program's events. Whenever a whole frame differs from the one the
    // dialog was centred for, it is centred again, until the person acts on it.
    if (recentre_when_framed_ && isVisible()) {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::NonClientAreaMouseButtonPress:
                recentre_when_framed_ = false;
                break;
            default:
                if (const QMargins frame = WindowFrame();
                    IsWholeFrame(frame) && frame != centred_for_) {
                    g_last_frame = frame;
                    CenterOnDesktop();
                }
                break;
        }
    }
    return handled;
}

void RememberWindowFrame(const QWidget& window) {
    if (window.isVisible()) {
        if (const QMargins frame = FrameOf(window); IsWholeFrame(frame)) {
            g_last_frame = frame;
        }
    }
}

void FollowOwnerStacking(QWidget& window) {
    const QWidget* owner = window.parentWidget();
    const bool on_top =
        owner != nullptr && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on_top && !window.isVisible()) {
        window.setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
    }
}

void TemplateDialog::OnClicked(int id, std::function<void()> handler) {
    if (auto* button = ItemAs<QAbstractButton>(id)) {
        connect(button, &QAbstractButton::clicked, this,
                [handler = std::move(handler)] { handler(); });
    }
}

void TemplateDialog::OnEditChange(int id, std::function<void()> handler) {
    if (auto* edit = ItemAs<QLineEdit>(id)) {
        connect(edit, &QLineEdit::textChanged, this, [handler = std::move(handler)] { handler(); });
    }
}

void TemplateDialog::OnSetFocus(int id, std::function<void()> handler) {
    if (auto* edit = ItemAs<TemplateEdit>(id)) {
        connect(edit, &TemplateEdit::focusEntered, this,
                [handler = std::move(handler)] { handler(); });
    }
}

void DataExchange::Text(int id, QString& value, int max_chars) {
    if (failed_) {
        return;
    }
    auto* edit = dialog_.ItemAs<QLineEdit>(id);
    if (edit == nullptr) {
        return;
    }
    if (!saving_) {
        // Like the original's edit control, a field shows the start of a long text.
        edit->setText(value);
        edit->setCursorPosition(0);
        return;
    }
    const QString text = edit->text();
    if (text.toUcs4().size() > max_chars) {
        dialog_.message_boxes().Show(
            MessageKind::kNotice,
            ResourceString(res::IDS_PARSE_STRING_SIZE).arg(QString::number(max_chars)));
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        failed_ = true;
        return;
    }
    value = text;
}

void DataExchange::Check(int id, std::int16_t& value) {
    if (failed_) {
        return;
    }
    auto* box = dialog_.ItemAs<QCheckBox>(id);
    if (box == nullptr) {
        return;
    }
    if (saving_) {
        value = box->isChecked() ? 1 : 0;
    } else {
        box->setChecked(value != 0);
    }
}

}  // namespace morvik::framework
