// A settings write or read that fails reaches the person as a notice naming the file and the
// reason, and no dialog reports success it did not have.
#include <QCheckBox>
#include <QFile>
#include <functional>

#include "base/posix_io.h"
#include "dialog_fixture.h"
#include "dialogs/compress_options_dialog.h"
#include "dialogs/delete_options_dialog.h"
#include "dialogs/password_register_dialog.h"
#include "dialogs/startup_password_dialog.h"
#include "files/error_reasons.h"
#include "res/resource_ids.h"
#include "support/file_size_limit.h"

namespace morvik::dialogs {
namespace {

using framework::MessageKind;
using testing::Click;
using testing::Edit;

class SettingsFailureTest : public testing::DialogTest {
  protected:
    // Exactly one notice was shown, and it names the settings file and the reason.
    void ExpectOneNotice(const char* verb, int error_number) {
        ASSERT_EQ(boxes.shown().size(), 1u);
        const auto& shown = boxes.shown().front();
        EXPECT_EQ(shown.kind, MessageKind::kNotice);
        EXPECT_TRUE(shown.text.contains(QFile::decodeName(profile.path().c_str())))
            << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(QString::fromUtf8(verb))) << shown.text.toStdString();
        // In the catalogue's words where it has them, else in the system's.
        const std::string reason = files::ReasonForNotice(base::ErrnoText(error_number));
        EXPECT_TRUE(shown.text.contains(QString::fromLocal8Bit(reason.c_str())) ||
                    shown.text.contains(QString::fromUtf8(reason.c_str())))
            << shown.text.toStdString();
    }
};

// Each dialog action that writes, run while every write fails as on a full disk (EFBIG, for
// root too).
struct WritingAction {
    const char* name;
    std::function<void(const settings::Profile&, framework::MessageBoxes&)> run;
};

class EveryWriteFails : public SettingsFailureTest,
                        public ::testing::WithParamInterface<WritingAction> {};

TEST_P(EveryWriteFails, ShowsOneNoticeNamingTheFileAndTheReason) {
    {
        const morvik::testing::FileSizeLimit limit(4);
        GetParam().run(profile, boxes);
    }
    ExpectOneNotice("書き込めません", EFBIG);
    EXPECT_FALSE(SettingsFileExists());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, EveryWriteFails,
    ::testing::Values(WritingAction{"StartupHideInput",
                                    [](const settings::Profile& p, framework::MessageBoxes& b) {
                                        CStartupPasswordDlg dialog(p, b);
                                        dialog.Open();
                                        Click(dialog, res::IDC_HIDE_INPUT);
                                        // The choice still applies to this run.
                                        EXPECT_EQ(Edit(dialog, res::IDC_PASSWORD)->echoMode(),
                                                  QLineEdit::Password);
                                    }},
                      WritingAction{"DeleteOptionsSave",
                                    [](const settings::Profile& p, framework::MessageBoxes& b) {
                                        CDeleteOptionsDlg dialog(p, b);
                                        dialog.m_nDeleteOriginal = 1;
                                        dialog.m_nDeleteEncrypted = 0;
                                        dialog.Open();
                                        Click(dialog, res::IDC_SAVE_DELETE_OPTIONS);
                                        EXPECT_EQ(dialog.result_code(), 0);
                                    }},
                      WritingAction{"CompressOptionsSave",
                                    [](const settings::Profile& p, framework::MessageBoxes& b) {
                                        CCompressOptionsDlg dialog(p, b);
                                        dialog.m_nLhaMode = 1;
                                        dialog.Open();
                                        Click(dialog, res::IDC_SAVE_COMPRESS_OPTIONS);
                                        EXPECT_EQ(dialog.result_code(), 0);
                                    }}),
    [](const ::testing::TestParamInfo<WritingAction>& param_info) {
        return param_info.param.name;
    });

TEST_F(SettingsFailureTest, RegistrationWhoseWriteFailsStaysOpenAndDoesNotEndWithOk) {
    CPasswordRegisterDlg dialog(profile, boxes);
    dialog.Open();
    Edit(dialog, res::IDC_PASSWORD)->setText(QStringLiteral("swordfish"));
    {
        const morvik::testing::FileSizeLimit limit(4);
        Click(dialog, res::IDOK);
    }
    EXPECT_EQ(dialog.result_code(), 0);
    ExpectOneNotice("書き込めません", EFBIG);
    EXPECT_FALSE(SettingsFileExists());
    // Once the disk has room again, OK registers.
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), res::IDOK);
    EXPECT_EQ(Setting("PUBCODE LIST", "OWNER"), dialog.m_strCode.toStdString());
}

TEST_F(SettingsFailureTest, RegistrationThatCannotReadTheFileNeitherAsksNorWrites) {
    // A settings "file" that exists but cannot be read as one: is a code registered? Nobody
    // can tell, so the dialog must neither skip the question nor write.
    std::filesystem::create_directory(profile.path());
    CPasswordRegisterDlg dialog(profile, boxes);
    dialog.Open();
    Edit(dialog, res::IDC_PASSWORD)->setText(QStringLiteral("swordfish"));
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), 0);
    ExpectOneNotice("読み込めません", EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(profile.path()));
}

}  // namespace
}  // namespace morvik::dialogs
