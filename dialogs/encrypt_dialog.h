#pragma once

#include "framework/template_dialog.h"

namespace morvik::dialogs {

// Asks for the recipient's public key code before a file is encrypted for somebody else
// (template 105), showing the file's name. One object may be run for several files: the code
// of the previous run is proposed again.
class CEncryptDlg : public framework::TemplateDialog {
    Q_OBJECT

  public:
    explicit CEncryptDlg(framework::MessageBoxes& message_boxes, QWidget* parent = nullptr);

    // The name shown in the read-only field 104; set by the caller before each run.
    QString m_strFileName;
    // The recipient's code, field 105; after IDOK at most 255 characters, possibly empty.
    QString m_strCode;

  protected:
    void DoDataExchange(framework::DataExchange& exchange) override;
};

}  // namespace morvik::dialogs
