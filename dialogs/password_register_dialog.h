#pragma once

#include "framework/template_dialog.h"
#include "settings/profile.h"

class QLineEdit;

namespace morvik::dialogs {

// Registers a password (template 104): shows the public key code of the password while it is
// typed, and at OK stores the code, never the password, as the owner's code.
class CPasswordRegisterDlg : public framework::TemplateDialog {
    Q_OBJECT

  public:
    CPasswordRegisterDlg(const settings::Profile& profile, framework::MessageBoxes& message_boxes,
                         QWidget* parent = nullptr);

    // The code field 111, attached by the data exchange.
    QLineEdit* m_editCode = nullptr;
    // After IDOK: the code that field 111 showed, the code of a 5- to 20-byte password.
    QString m_strCode;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(framework::DataExchange& exchange) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnChangePassword();
    void OnSetFocusCode();

    const settings::Profile& profile_;
};

}  // namespace morvik::dialogs
