#pragma once

#include <cstdint>

#include "framework/template_dialog.h"
#include "settings/profile.h"

namespace morvik::dialogs {

// LHA compression before encrypting, how several files are packed, and extraction after
// restoring (template 116). OK hands the choice to the caller; Save stores it for later
// starts.
class CCompressOptionsDlg : public framework::TemplateDialog {
    Q_OBJECT

  public:
    CCompressOptionsDlg(const settings::Profile& profile, framework::MessageBoxes& message_boxes,
                        QWidget* parent = nullptr);

    // 0 one archive per file, 1 one archive for all files; set by the caller.
    std::int16_t m_nLhaMode = 0;
    // Flags, 0 or 1; set by the caller.
    std::int16_t m_bLhaCompress = 0;
    std::int16_t m_bLhaExtract = 0;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(framework::DataExchange& exchange) override;

  private:
    void OnLhaCompress();
    void OnSave();

    const settings::Profile& profile_;
};

}  // namespace morvik::dialogs
