#pragma once

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

namespace morvik::framework {

// The kinds of message box the program shows.
enum class MessageKind {
    kNotice,       // exclamation icon, OK
    kQuestion,     // question icon, Yes and No, No the default
    kStop,         // stop icon, OK
    kRetryCancel,  // exclamation icon, Retry and Cancel
};

// Everything a dialog or command shows in a message box goes through this interface, handed
// in by whoever runs it; tests hand in a scripted one and read back what was shown.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;

    // Shows the text and answers with the button pressed: res::IDOK, IDYES, IDNO, IDRETRY or
    // IDCANCEL.
    virtual int Show(MessageKind kind, const QString& text) = 0;
};

// Real message boxes, modal, captioned "Morvik". A box belongs to the dialog that is running
// when it is shown, else to the parent window if there is one; it is centred on its owner and
// stays on top with it.
class QtMessageBoxes final : public MessageBoxes {
  public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}

    int Show(MessageKind kind, const QString& text) override;

  private:
    QWidget* parent_;
};

// The message box QtMessageBoxes runs, built but not shown (the screenshots use it too).
std::unique_ptr<QMessageBox> BuildMessageBox(MessageKind kind, const QString& text,
                                             QWidget* parent);

}  // namespace morvik::framework
