/*
 * Puts the core's messages and questions on the screen and turns the person's answers back into
 * the core's strings. Calls that open a box or dialog follow one path: a PersonsTurn brings the
 * arrow, the box runs, the main window is repainted, and then the answer is returned. BeginWork
 * and EndWork say whether a command is running; ShowCursor derives the cursor from that and from
 * the number of open turns. Typed text goes back as UTF-8, chosen paths in the file system's
 * encoding.
 */
#include "shell/qt_user_interface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include "base/shown_text.h"
#include "dialogs/archive_name_dialog.h"
#include "dialogs/encrypt_dialog.h"
#include "files/error_reasons.h"
#include "framework/open_file_dialog.h"
#include "framework/resource_text.h"
#include "res/resource_ids.h"
#include "shell/status_bar.h"

namespace morvik::shell {

using framework::MessageKind;

QString FromCore(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

std::string ToCore(const QString& text) {
    return text.toUtf8().toStdString();
}

// Uses QFile's own encoding, the counterpart of the decodeName that turns the core's directories
// into QStrings below, so that both directions agree.
std::string PathToCore(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

// Counting lets turns nest: with two open, the end of the inner one leaves 1 and the arrow stays.
// As a scope object it also ends on an early return or an exception.
class QtUserInterface::PersonsTurn {
  public:
    explicit PersonsTurn(QtUserInterface& ui) : ui_(ui) {
        ++ui_.persons_turns_;
        ui_.ShowCursor();
    }
    ~PersonsTurn() {
        --ui_.persons_turns_;
        ui_.ShowCursor();
    }
    PersonsTurn(const PersonsTurn&) = delete;
    PersonsTurn& operator=(const PersonsTurn&) = delete;

  private:
    QtUserInterface& ui_;
};

QtUserInterface::QtUserInterface(QWidget& main_window, StatusBar*& status_bar)
    : main_window_(main_window), status_bar_(status_bar), message_boxes_(&main_window) {}

// The override cursor belongs to the application, not to this object, and would stay on if work
// were still marked as running here.
QtUserInterface::~QtUserInterface() {
    EndWork();
}

void QtUserInterface::SetStatus(std::string_view text) {
    if (status_bar_ != nullptr) {
        status_bar_->SetPaneText(FromCore(text));
    }
}

void QtUserInterface::ShowProgress(std::uint64_t done, std::uint64_t total) {
    if (status_bar_ != nullptr) {
        status_bar_->ShowProgress(done, total);
    }
}

void QtUserInterface::Notice(std::string_view text) {
    const PersonsTurn turn(*this);
    message_boxes_.Show(MessageKind::kNotice, FromCore(text));
    RepaintAfterBox();
}

bool QtUserInterface::Question(std::string_view text) {
    const PersonsTurn turn(*this);
    const bool yes = message_boxes_.Show(MessageKind::kQuestion, FromCore(text)) == res::IDYES;
    RepaintAfterBox();
    return yes;
}

void QtUserInterface::StopNotice(std::string_view text) {
    const PersonsTurn turn(*this);
    message_boxes_.Show(MessageKind::kStop, FromCore(text));
    RepaintAfterBox();
}

void QtUserInterface::FileErrorNotice(std::string_view path, std::string_view reason) {
    const PersonsTurn turn(*this);
    // Both values go in with one arg call: with two calls in a row, a path containing "%2" would
    // take the place of the reason.
    message_boxes_.Show(MessageKind::kNotice, framework::ResourceString(res::IDS_FILE_ERROR)
                                                  .arg(FromCore(base::ShownText(path)),
                                                       FromCore(files::ReasonForNotice(reason))));
    RepaintAfterBox();
}

// A flag, not a count: one EndWork ends the work however often BeginWork was called, and a second
// EndWork changes nothing.
void QtUserInterface::BeginWork() {
    working_ = true;
    ShowCursor();
}

void QtUserInterface::EndWork() {
    working_ = false;
    ShowCursor();
}

// Qt stacks override cursors, so this pushes at most one, changes it in place while work lasts and
// pops it when work ends; cursor_overridden_ tells whether it is there. A turn without work leaves
// the cursor alone.
void QtUserInterface::ShowCursor() {
    if (!working_) {
        if (cursor_overridden_) {
            QApplication::restoreOverrideCursor();
            cursor_overridden_ = false;
        }
        return;
    }
    const Qt::CursorShape shape = persons_turns_ > 0 ? Qt::ArrowCursor : Qt::WaitCursor;
    if (cursor_overridden_) {
        QApplication::changeOverrideCursor(shape);
    } else {
        QApplication::setOverrideCursor(shape);
        cursor_overridden_ = true;
    }
}

std::optional<std::string> QtUserInterface::OpenFile(files::FileToOpen which,
                                                     const std::string& directory) {
    const PersonsTurn turn(*this);
    const bool restore = which == files::FileToOpen::kToRestore;
    const int title = restore ? res::IDS_SELECT_FILE_TO_RESTORE
                      : which == files::FileToOpen::kToEncrypt
                          ? res::IDS_SELECT_FILE_TO_ENCRYPT
                          : res::IDS_SELECT_FILE_TO_SIMPLE_ENCRYPT;
    // Only restoring has a filter of its own; the encrypting choices share one and differ in the
    // title.
    const int filter = restore ? res::IDS_FILTER_RESTORE : res::IDS_FILTER_ENCRYPT;
    // The dialog opens in the current directory, which the working directory becomes first,
    // as it always did; after OK the chosen file's directory is current.
    if (!directory.empty()) {
        // The current directory belongs to the whole process, so this also changes what a relative
        // path means on other threads.
        QDir::setCurrent(QFile::decodeName(QByteArray::fromStdString(directory)));
    }
    const std::optional<QString> chosen = framework::RunOpenFileDialog(
        &main_window_, framework::ResourceString(title), framework::ResourceString(filter));
    RepaintAfterBox();
    if (!chosen) {
        return std::nullopt;
    }
    return PathToCore(*chosen);
}

// The code goes both ways: it fills the dialog and is written back on OK. After a cancel the
// caller's data is as it was.
files::DialogResult QtUserInterface::RunRecipientDialog(files::RecipientDialogData& dialog) {
    const PersonsTurn turn(*this);
    dialogs::CEncryptDlg recipient(message_boxes_, &main_window_);
    // Shown, never used as a path: a name's control characters and stray bytes are escaped.
    recipient.m_strFileName = FromCore(base::ShownText(dialog.file_name));
    recipient.m_strCode = FromCore(dialog.code);
    const int answer = recipient.DoModal();
    RepaintAfterBox();
    if (answer != res::IDOK) {
        return files::DialogResult::kCancel;
    }
    dialog.code = ToCore(recipient.m_strCode);
    return files::DialogResult::kOk;
}

// The archive name is only an output here: what the caller put in it is not shown, and it is set
// on OK alone.
files::DialogResult QtUserInterface::RunArchiveNameDialog(files::ArchiveNameDialogData& dialog,
                                                          const std::string& directory) {
    const PersonsTurn turn(*this);
    // The dialog proposes the current directory.
    if (!directory.empty()) {
        QDir::setCurrent(QFile::decodeName(QByteArray::fromStdString(directory)));
    }
    dialogs::CArchiveNameDlg archive_name(message_boxes_, &main_window_);
    const int answer = archive_name.DoModal();
    RepaintAfterBox();
    if (answer != res::IDOK) {
        return files::DialogResult::kCancel;
    }
    dialog.archive_name = PathToCore(archive_name.m_strArchiveName);
    return files::DialogResult::kOk;
}

// Unlike update, repaint draws before it returns and does not wait for the event loop.
void QtUserInterface::RepaintAfterBox() {
    main_window_.repaint();
}

// Nothing closes here: the request waits until TakeQuitRequest reads and clears it, and several
// before that count as one.
void QtUserInterface::RequestQuit() {
    quit_requested_ = true;
}

}  // namespace morvik::shell
