#include "dialogs/compress_options_dialog.h"

#include <QCheckBox>

#include "dialogs/settings_notice.h"
#include "res/resource_ids.h"
#include "settings/setting_keys.h"

namespace morvik::dialogs {

namespace {

// Buttons of the mode group: each file, all files.
constexpr int kModeChoices = 2;

}  // namespace

CCompressOptionsDlg::CCompressOptionsDlg(const settings::Profile& profile,
                                         framework::MessageBoxes& message_boxes, QWidget* parent)
    : TemplateDialog(res::IDD_COMPRESS_OPTIONS, message_boxes, parent), profile_(profile) {
    OnClicked(res::IDC_SAVE_COMPRESS_OPTIONS, [this] { OnSave(); });
    OnClicked(res::IDC_LHA_COMPRESS, [this] { OnLhaCompress(); });
}

bool CCompressOptionsDlg::OnInitDialog() {
    TemplateDialog::OnInitDialog();
    ItemAs<QCheckBox>(res::IDC_LHA_COMPRESS)->setChecked(m_bLhaCompress != 0);
    ItemAs<QCheckBox>(res::IDC_LHA_EXTRACT)->setChecked(m_bLhaExtract != 0);
    CheckRadioButton(res::IDC_EACH_FILE, kModeChoices, m_nLhaMode);
    // Only the two buttons follow the box here; the frame and its notes stay enabled until the
    // box is clicked.
    const bool compress = ItemAs<QCheckBox>(res::IDC_LHA_COMPRESS)->isChecked();
    Item(res::IDC_EACH_FILE)->setEnabled(compress);
    Item(res::IDC_ALL_FILES)->setEnabled(compress);
    return true;
}

void CCompressOptionsDlg::DoDataExchange(framework::DataExchange& exchange) {
    exchange.Check(res::IDC_LHA_COMPRESS, m_bLhaCompress);
    exchange.Check(res::IDC_LHA_EXTRACT, m_bLhaExtract);
}

void CCompressOptionsDlg::OnLhaCompress() {
    const bool compress = ItemAs<QCheckBox>(res::IDC_LHA_COMPRESS)->isChecked();
    for (const int id : {res::IDC_EACH_FILE, res::IDC_ALL_FILES, res::IDC_MODE_GROUP,
                         res::IDC_EACH_FILE_NOTE, res::IDC_ALL_FILES_NOTE}) {
        Item(id)->setEnabled(compress);
    }
}

void CCompressOptionsDlg::OnOK() {
    // The mode is read even while compression is off, so it survives turning it off.
    if (const auto value = ReadRadioGroup(res::IDC_EACH_FILE, kModeChoices)) {
        m_nLhaMode = static_cast<std::int16_t>(*value);
    }
    TemplateDialog::OnOK();
}

void CCompressOptionsDlg::OnSave() {
    // One notice per press, for the first write that failed.
    FirstFailedWrite writes;
    if (const auto value = ReadRadioGroup(res::IDC_EACH_FILE, kModeChoices)) {
        m_nLhaMode = static_cast<std::int16_t>(*value);
        writes.Add(profile_.Write(settings::kLhaMode, m_nLhaMode));
    }
    writes.Add(profile_.Write(settings::kLhaCompress,
                              ItemAs<QCheckBox>(res::IDC_LHA_COMPRESS)->isChecked() ? 1 : 0));
    writes.Add(profile_.Write(settings::kLhaExtract,
                              ItemAs<QCheckBox>(res::IDC_LHA_EXTRACT)->isChecked() ? 1 : 0));
    ReportSettingsWrite(writes.result(), profile_, message_boxes());
}

}  // namespace morvik::dialogs
