#include "dialogs/password_register_dialog.h"

#include <QEvent>
#include <QLineEdit>

#include "dialogs/password_text.h"
#include "dialogs/settings_notice.h"
#include "framework/resource_text.h"
#include "keys/key_code.h"
#include "keys/password_rules.h"
#include "res/resource_ids.h"
#include "settings/setting_keys.h"

namespace morvik::dialogs {

using framework::MessageKind;
using framework::ResourceString;

CPasswordRegisterDlg::CPasswordRegisterDlg(const settings::Profile& profile,
                                           framework::MessageBoxes& message_boxes, QWidget* parent)
    : TemplateDialog(res::IDD_PASSWORD_REGISTER, message_boxes, parent), profile_(profile) {
    // Attached here as well as in the exchange, so that the handlers never meet a null field.
    m_editCode = ItemAs<QLineEdit>(res::IDC_CODE);
    // The code is what OK registers: it changes only with the password field. Read-only from
    // the start, not only from its first focus, so that nothing dropped on it, pasted into
    // it or composed by an input method before it ever had the focus can alter it.
    m_editCode->setReadOnly(true);
    m_editCode->setAcceptDrops(false);
    m_editCode->installEventFilter(this);
    OnEditChange(res::IDC_PASSWORD, [this] { OnChangePassword(); });
    OnSetFocus(res::IDC_CODE, [this] { OnSetFocusCode(); });
}

bool CPasswordRegisterDlg::OnInitDialog() {
    TemplateDialog::OnInitDialog();
    CenterOnDesktop();
    return true;
}

void CPasswordRegisterDlg::DoDataExchange(framework::DataExchange& exchange) {
    m_editCode = ItemAs<QLineEdit>(res::IDC_CODE);
    exchange.Text(res::IDC_CODE, m_strCode, framework::kMaxFieldChars);
}

// Runs on every change of the password field, also on the change that its own cut makes: the
// inner run then shows the code of the cut text before this run goes on.
void CPasswordRegisterDlg::OnChangePassword() {
    auto* password_field = ItemAs<QLineEdit>(res::IDC_PASSWORD);
    QString password = password_field->text();
    if (keys::CheckPasswordLength(Cp932Length(password)) == keys::PasswordLength::kTooLong) {
        message_boxes().Show(MessageKind::kNotice, ResourceString(res::IDS_PASSWORD_TOO_LONG));
        password = CutToCp932Bytes(password, keys::kMaxPasswordBytes);
        password_field->setText(password);
    }
    m_editCode->clear();
    if (keys::CheckPasswordLength(Cp932Length(password)) == keys::PasswordLength::kFits) {
        // A password with a character CP932 cannot hold has no code; OK says why.
        if (const std::optional<std::string> bytes = PasswordToCp932(password)) {
            if (const std::optional<std::string> code = keys::DeriveKeyCode(*bytes)) {
                m_editCode->setText(
                    QString::fromLatin1(code->data(), static_cast<qsizetype>(code->size())));
            }
        }
    }
}

bool CPasswordRegisterDlg::eventFilter(QObject* watched, QEvent* event) {
    // A read-only line edit still takes a committed input-method text; nothing but the
    // password field may change the code.
    if (watched == m_editCode) {
        switch (event->type()) {
            case QEvent::InputMethod:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                event->ignore();
                return true;
            default:
                break;
        }
    }
    return TemplateDialog::eventFilter(watched, event);
}

// The field is read-only from construction on; the handler stays as the one place where the
// template's own rule, read-only once focused, is stated.
void CPasswordRegisterDlg::OnSetFocusCode() {
    m_editCode->setReadOnly(true);
}

void CPasswordRegisterDlg::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    auto* password_field = ItemAs<QLineEdit>(res::IDC_PASSWORD);
    if (!PasswordToCp932(password_field->text())) {
        message_boxes().Show(MessageKind::kNotice, ResourceString(res::IDS_PASSWORD_NOT_CP932));
        password_field->setFocus(Qt::OtherFocusReason);
        password_field->selectAll();
        return;
    }
    if (m_strCode.isEmpty()) {
        message_boxes().Show(MessageKind::kNotice, ResourceString(res::IDS_PASSWORD_TOO_SHORT));
        return;
    }
    const std::string code = m_strCode.toStdString();
    // A file that cannot be read cannot say whether a code is registered; asking nothing and
    // writing would lose the registered one. The dialog stays open, as it does when the
    // write fails: it ends with IDOK only when OWNER holds what the caller will take.
    const settings::StringRead owner = profile_.Read(settings::kOwnerCode);
    if (!owner.ok) {
        ReportSettingsRead(owner.reason, profile_, message_boxes());
        return;
    }
    if (!owner.value.empty() &&
        message_boxes().Show(MessageKind::kQuestion, ResourceString(res::IDS_OVERWRITE_CODE)) !=
            res::IDYES) {
        EndDialog(res::IDOK);
        return;
    }
    if (ReportSettingsWrite(profile_.Write(settings::kOwnerCode, code), profile_,
                            message_boxes())) {
        EndDialog(res::IDOK);
    }
}

}  // namespace morvik::dialogs
