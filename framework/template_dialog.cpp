#include "framework/template_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include "framework/dialog_colors.h"
#include "framework/resource_text.h"
#include "framework/template_edit.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace morvik::framework {

namespace {

const res::DialogTemplate& TemplateOrDie(int id) {
    const res::DialogTemplate* found = res::FindDialogTemplate(id);
    Q_ASSERT_X(found != nullptr, "TemplateDialog", "no such dialog template");
    return *found;
}

Qt::WindowFlags FlagsOf(const res::DialogTemplate& dialog_template) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((dialog_template.style & res::kSysMenu) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    return flags;
}

}  // namespace

TemplateDialog::TemplateDialog(int template_id, MessageBoxes& message_boxes, QWidget* parent)
    : QDialog(parent, FlagsOf(TemplateOrDie(template_id))),
      message_boxes_(message_boxes),
      controls_(*this, TemplateOrDie(template_id)) {
    const res::DialogTemplate& t = controls_.dialog_template();
    setWindowTitle(QString::fromUtf8(t.caption.data(), static_cast<qsizetype>(t.caption.size())));
    ApplyDialogColors(*this);
    setFixedSize(controls_.size());
    const DialogUnits& units = controls_.units();
    move(units.ToPixelsX(t.rect.x), units.ToPixelsY(t.rect.y));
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
    show();
    if (center_when_shown_) {
        center_when_shown_ = false;
        CenterOnDesktop();
    }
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

void TemplateDialog::CenterOnDesktop() {
    // The frame's size is known only once the window is shown; Open() comes back here then.
    if (!isVisible()) {
        center_when_shown_ = true;
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect desktop = screen->geometry();
    const QRect frame = frameGeometry();
    // Right and bottom edges as the original measured them: one past the last pixel.
    const int right = desktop.x() + desktop.width();
    const int bottom = desktop.y() + desktop.height();
    move(right / 2 - frame.width() / 2, bottom / 2 - frame.height() / 2);
    update();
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
