/*
 * Carries two three-way choices between the caller's fields, the radio groups and the settings
 * file. The fields are shown when the dialog opens; OK reads the groups back into them and hands
 * over to the base class, while the save button reads them the same way and also writes them to
 * the profile.
 */
#include "dialogs/delete_options_dialog.h"

#include "dialogs/settings_notice.h"
#include "res/resource_ids.h"
#include "settings/setting_keys.h"

namespace morvik::dialogs {

namespace {

// Buttons per group: keep, delete, ask.
constexpr int kDeleteChoices = 3;

}  // namespace

CDeleteOptionsDlg::CDeleteOptionsDlg(const settings::Profile& profile,
                                     framework::MessageBoxes& message_boxes, QWidget* parent)
    : TemplateDialog(res::IDD_DELETE_OPTIONS, message_boxes, parent), profile_(profile) {
    OnClicked(res::IDC_SAVE_DELETE_OPTIONS, [this] { OnSave(); });
}

bool CDeleteOptionsDlg::OnInitDialog() {
    TemplateDialog::OnInitDialog();
    // A field is the offset from its group's first button, so 2 selects the third.
    CheckRadioButton(res::IDC_KEEP_ORIGINAL, kDeleteChoices, m_nDeleteOriginal);
    CheckRadioButton(res::IDC_KEEP_ENCRYPTED, kDeleteChoices, m_nDeleteEncrypted);
    return true;
}

void CDeleteOptionsDlg::OnOK() {
    // A group that gives no value leaves its field as it was.
    if (const auto value = ReadRadioGroup(res::IDC_KEEP_ORIGINAL, kDeleteChoices)) {
        m_nDeleteOriginal = static_cast<std::int16_t>(*value);
    }
    if (const auto value = ReadRadioGroup(res::IDC_KEEP_ENCRYPTED, kDeleteChoices)) {
        m_nDeleteEncrypted = static_cast<std::int16_t>(*value);
    }
    TemplateDialog::OnOK();
}

void CDeleteOptionsDlg::OnSave() {
    // One notice per press, for the first write that failed.
    FirstFailedWrite writes;
    if (const auto value = ReadRadioGroup(res::IDC_KEEP_ORIGINAL, kDeleteChoices)) {
        m_nDeleteOriginal = static_cast<std::int16_t>(*value);
        writes.Add(profile_.Write(settings::kDeleteOriginal, m_nDeleteOriginal));
    }
    // Tried even when the first write failed; both fields keep the new choice either way.
    if (const auto value = ReadRadioGroup(res::IDC_KEEP_ENCRYPTED, kDeleteChoices)) {
        m_nDeleteEncrypted = static_cast<std::int16_t>(*value);
        writes.Add(profile_.Write(settings::kDeleteEncrypted, m_nDeleteEncrypted));
    }
    ReportSettingsWrite(writes.result(), profile_, message_boxes());
}

}  // namespace morvik::dialogs
