#include "shell/startup_gate.h"

#include "base/secret_bytes.h"
#include "dialogs/password_register_dialog.h"
#include "dialogs/settings_notice.h"
#include "dialogs/startup_password_dialog.h"
#include "framework/resource_text.h"
#include "keys/password_rules.h"
#include "res/resource_ids.h"
#include "settings/setting_keys.h"

namespace morvik::shell {

using framework::MessageKind;
using framework::ResourceString;

std::optional<std::string> RunPasswordGate(const settings::Profile& profile,
                                           framework::MessageBoxes& message_boxes) {
    // A file that cannot be read says nothing about a registered code: registering over it
    // would fail anyway, and must not look like a first start.
    const settings::StringRead read = profile.Read(settings::kOwnerCode);
    if (!read.ok) {
        dialogs::ReportSettingsRead(read.reason, profile, message_boxes);
        return std::nullopt;
    }
    const std::string& owner = read.value;
    if (owner.empty()) {
        message_boxes.Show(MessageKind::kNotice, ResourceString(res::IDS_NO_PASSWORD_REGISTERED));
        dialogs::CPasswordRegisterDlg registration(profile, message_boxes);
        if (registration.DoModal() != res::IDOK) {
            return std::nullopt;
        }
        return registration.m_strCode.toStdString();
    }
    dialogs::CStartupPasswordDlg password(profile, message_boxes);
    if (password.DoModal() != res::IDOK) {
        return std::nullopt;
    }
    // A character that CP932 cannot hold is in no registered password.
    std::optional<std::string> typed = password.PasswordCp932();
    const bool matches = typed && keys::PasswordMatchesCode(*typed, owner);
    if (typed) {
        base::WipeBytes(typed->data(), typed->size());
    }
    if (!matches) {
        message_boxes.Show(MessageKind::kNotice, ResourceString(res::IDS_WRONG_PASSWORD));
        return std::nullopt;
    }
    return owner;
}

}  // namespace morvik::shell
