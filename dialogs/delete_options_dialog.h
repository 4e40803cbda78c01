#pragma once

#include <cstdint>

#include "framework/template_dialog.h"
#include "settings/profile.h"

namespace morvik::dialogs {

// What happens to originals after simple encryption and to encrypted files after restoring
// (template 115). OK hands the choice to the caller; Save stores it for later starts.
class CDeleteOptionsDlg : public framework::TemplateDialog {
    Q_OBJECT

  public:
    CDeleteOptionsDlg(const settings::Profile& profile, framework::MessageBoxes& message_boxes,
                      QWidget* parent = nullptr);

    // 0 keep, 1 delete, 2 ask; set by the caller.
    std::int16_t m_nDeleteOriginal = 0;
    std::int16_t m_nDeleteEncrypted = 0;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    void OnSave();

    const settings::Profile& profile_;
};

}  // namespace morvik::dialogs
