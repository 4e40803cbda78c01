/*
 * Collects a password in a field that can be masked. The masking state is loaded from the profile
 * at opening, then flipped, applied and written back by the check box's handler. The exchange
 * fills the text that PasswordCp932() converts, so its result is current only after an exchange.
 */
#include "dialogs/startup_password_dialog.h"

#include <QCheckBox>
#include <QLineEdit>

#include "dialogs/password_text.h"
#include "dialogs/settings_notice.h"
#include "res/resource_ids.h"
#include "settings/setting_keys.h"

namespace morvik::dialogs {

CStartupPasswordDlg::CStartupPasswordDlg(const settings::Profile& profile,
                                         framework::MessageBoxes& message_boxes, QWidget* parent)
    : TemplateDialog(res::IDD_STARTUP_PASSWORD, message_boxes, parent), profile_(profile) {
    OnClicked(res::IDC_HIDE_INPUT, [this] { OnHideInput(); });
    // The masking character is "*", one per typed character.
    ItemAs<QLineEdit>(res::IDC_PASSWORD)
        ->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

std::optional<std::string> CStartupPasswordDlg::PasswordCp932() const {
    return PasswordToCp932(m_strPassword);
}

bool CStartupPasswordDlg::OnInitDialog() {
    TemplateDialog::OnInitDialog();
    CenterOnDesktop();
    m_bHideInput = static_cast<std::int16_t>(profile_.Get(settings::kHidePasswordInput));
    if (m_bHideInput != 0) {
        ShowMasked(true);
        ItemAs<QCheckBox>(res::IDC_HIDE_INPUT)->setChecked(true);
    }
    return true;
}

void CStartupPasswordDlg::DoDataExchange(framework::DataExchange& exchange) {
    exchange.Check(res::IDC_HIDE_INPUT, m_bHideInput);
    exchange.Text(res::IDC_PASSWORD, m_strPassword, framework::kMaxFieldChars);
}

void CStartupPasswordDlg::OnHideInput() {
    // Flipped from the member, not read from the box: a stored 5 becomes 0 and 0 becomes 1, so the
    // test against 1 below is enough.
    m_bHideInput = m_bHideInput == 0 ? 1 : 0;
    ShowMasked(m_bHideInput == 1);
    // The click may have moved the focus to the box; typing goes on in the password field.
    ItemAs<QLineEdit>(res::IDC_PASSWORD)->setFocus(Qt::OtherFocusReason);
    // The choice still applies to this run when it cannot be stored.
    ReportSettingsWrite(profile_.Write(settings::kHidePasswordInput, m_bHideInput), profile_,
                        message_boxes());
}

void CStartupPasswordDlg::ShowMasked(bool masked) {
    ItemAs<QLineEdit>(res::IDC_PASSWORD)
        ->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

}  // namespace morvik::dialogs
