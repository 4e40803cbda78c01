#include "dialogs/about_dialog.h"

#include <QLineEdit>

#include "res/resource_ids.h"
#include "settings/setting_keys.h"

namespace morvik::dialogs {

CAboutDlg::CAboutDlg(framework::MessageBoxes& message_boxes, QWidget* parent)
    : TemplateDialog(res::IDD_ABOUTBOX, message_boxes, parent) {
    m_editCode = ItemAs<QLineEdit>(res::IDC_OWNER_CODE);
    OnClicked(res::IDC_COPY, [this] { OnCopy(); });
}

void CAboutDlg::DoDataExchange(framework::DataExchange& exchange) {
    m_editCode = ItemAs<QLineEdit>(res::IDC_OWNER_CODE);
    exchange.Text(res::IDC_OWNER_CODE, m_strCode, framework::kMaxFieldChars);
}

// The field copies its selection, which it keeps while the button has the focus; with no
// selection the clipboard stays as it was.
void CAboutDlg::OnCopy() {
    m_editCode->copy();
}

void ShowAboutBox(const settings::Profile& profile, framework::MessageBoxes& message_boxes) {
    CAboutDlg dialog(message_boxes);
    dialog.m_strCode = QString::fromStdString(profile.Get(settings::kOwnerCode));
    dialog.DoModal();
}

}  // namespace morvik::dialogs
