#pragma once

#include "framework/template_dialog.h"

namespace morvik::dialogs {

// Asks for the name of the one archive into which all dropped files are packed (template
// 117). It proposes the current directory followed by "*.an" with the asterisk selected, and
// makes of the answer a bare file name with the extension "LZH".
class CArchiveNameDlg : public framework::TemplateDialog {
    Q_OBJECT

  public:
    explicit CArchiveNameDlg(framework::MessageBoxes& message_boxes, QWidget* parent = nullptr);

    // After IDOK: base name, ".", "LZH", with a non-empty base name and no directory.
    QString m_strArchiveName;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(framework::DataExchange& exchange) override;

  private:
    void OnSetFocusArchiveName();
};

}  // namespace morvik::dialogs
