#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/template_dialog.h"
#include "settings/profile.h"

namespace morvik::dialogs {

// Asks for the password at start-up (template 125). It only collects the text; the start-up
// gate derives its code and compares. The hidden-input choice is stored at every click.
class CStartupPasswordDlg : public framework::TemplateDialog {
    Q_OBJECT

  public:
    CStartupPasswordDlg(const settings::Profile& profile, framework::MessageBoxes& message_boxes,
                        QWidget* parent = nullptr);

    // Non-zero while typed characters are masked.
    std::int16_t m_bHideInput = 0;
    // The typed password after IDOK, at most 255 characters, possibly empty.
    QString m_strPassword;

    // m_strPassword as the CP932 bytes the key derivation takes; std::nullopt when it holds a
    // character that CP932 cannot represent (no registered password can contain one).
    std::optional<std::string> PasswordCp932() const;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(framework::DataExchange& exchange) override;

  private:
    void OnHideInput();
    void ShowMasked(bool masked);

    const settings::Profile& profile_;
};

}  // namespace morvik::dialogs
