#pragma once

#include "framework/template_dialog.h"
#include "settings/profile.h"

class QLineEdit;

namespace morvik::dialogs {

// Shows the product, its version and the owner's public key code, with a button that copies
// the code, or the part of it the user selected, to the clipboard (template 100).
class CAboutDlg : public framework::TemplateDialog {
    Q_OBJECT

  public:
    explicit CAboutDlg(framework::MessageBoxes& message_boxes, QWidget* parent = nullptr);

    // The read-only code field 114, attached by the data exchange.
    QLineEdit* m_editCode = nullptr;
    // The code shown; set by the caller.
    QString m_strCode;

  protected:
    void DoDataExchange(framework::DataExchange& exchange) override;

  private:
    void OnCopy();
};

// The About command: shows the box with the code stored as OWNER at this moment.
void ShowAboutBox(const settings::Profile& profile, framework::MessageBoxes& message_boxes);

}  // namespace morvik::dialogs
