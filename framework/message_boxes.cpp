#include "framework/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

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
