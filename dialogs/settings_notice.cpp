#include "dialogs/settings_notice.h"

#include <QFile>

#include "files/error_reasons.h"
#include "framework/resource_text.h"
#include "res/resource_ids.h"

namespace morvik::dialogs {

namespace {

void Show(int message, const std::string& reason, const settings::Profile& profile,
          framework::MessageBoxes& message_boxes) {
    // A path is bytes in the file system's encoding; the reason is the system's text, in the
    // program's own words where the catalogue has them.
    const std::string told = files::ReasonForNotice(reason);
    message_boxes.Show(
        framework::MessageKind::kNotice,
        framework::ResourceString(message).arg(
            QFile::decodeName(QByteArray::fromStdString(profile.path())),
            told == reason
                ? QString::fromLocal8Bit(reason.data(), static_cast<qsizetype>(reason.size()))
                : QString::fromUtf8(told.data(), static_cast<qsizetype>(told.size()))));
}

}  // namespace

bool ReportSettingsWrite(const settings::WriteResult& result, const settings::Profile& profile,
                         framework::MessageBoxes& message_boxes) {
    if (!result.ok) {
        Show(res::IDS_SETTINGS_WRITE_FAILED, result.reason, profile, message_boxes);
    }
    return result.ok;
}

void ReportSettingsRead(const std::string& reason, const settings::Profile& profile,
                        framework::MessageBoxes& message_boxes) {
    Show(res::IDS_SETTINGS_READ_FAILED, reason, profile, message_boxes);
}

}  // namespace morvik::dialogs
