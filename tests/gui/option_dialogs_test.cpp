/*
 * Checks how the delete and compression option dialogs pass choices between the caller's members,
 * the buttons and the settings file. The members fill the buttons on Open, and OK copies the
 * buttons back without touching the file. Save writes the shown choices to the file and leaves the
 * dialog open, so the two outcomes can differ: a later Cancel or changed choice does not alter
 * what was saved. Stored values are read back directly from the file.
 */
#include <QCheckBox>
#include <QRadioButton>

#include "dialog_fixture.h"
#include "dialogs/compress_options_dialog.h"
#include "dialogs/delete_options_dialog.h"
#include "res/resource_ids.h"

namespace morvik::dialogs {
namespace {

using testing::Click;

// QAbstractButton covers radio buttons and check boxes alike. The id must name a button in the
// dialog, as the result is dereferenced unchecked.
bool Checked(const framework::TemplateDialog& dialog, int id) {
    return dialog.ItemAs<QAbstractButton>(id)->isChecked();
}

bool Enabled(const framework::TemplateDialog& dialog, int id) {
    return dialog.Item(id)->isEnabled();
}

class DeleteOptionsDialogTest : public testing::DialogTest {
  protected:
    std::string Stored(const char* key) { return Setting("DEFAULT", key); }
};

// A member holds the position of the checked button in its group: 0 keep, 1 delete, 2 ask. So 1
// and 2 check delete and ask, and clicking keep and delete returns 0 and 1.
TEST_F(DeleteOptionsDialogTest, OpensWithTheCallersChoicesAndReturnsTheShownOnesWithOk) {
    CDeleteOptionsDlg dialog(profile, boxes);
    dialog.m_nDeleteOriginal = 1;
    dialog.m_nDeleteEncrypted = 2;
    dialog.Open();
    EXPECT_TRUE(Checked(dialog, res::IDC_DELETE_ORIGINAL));
    EXPECT_TRUE(Checked(dialog, res::IDC_ASK_ENCRYPTED));
    EXPECT_EQ(dialog.controls().FirstTabStop(), dialog.Item(res::IDOK));
    Click(dialog, res::IDC_KEEP_ORIGINAL);
    Click(dialog, res::IDC_DELETE_ENCRYPTED);
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), res::IDOK);
    EXPECT_EQ(dialog.m_nDeleteOriginal, 0);
    EXPECT_EQ(dialog.m_nDeleteEncrypted, 1);
    EXPECT_FALSE(SettingsFileExists());
}

TEST_F(DeleteOptionsDialogTest, SaveThenCancelLeavesTheSavedValuesInTheFile) {
    CDeleteOptionsDlg dialog(profile, boxes);
    dialog.m_nDeleteOriginal = 2;
    dialog.m_nDeleteEncrypted = 2;
    dialog.Open();
    Click(dialog, res::IDC_DELETE_ORIGINAL);
    Click(dialog, res::IDC_KEEP_ENCRYPTED);
    Click(dialog, res::IDC_SAVE_DELETE_OPTIONS);
    EXPECT_EQ(dialog.result_code(), 0);  // Save leaves the dialog open
    EXPECT_EQ(Stored("DELORGFILE"), "1");
    EXPECT_EQ(Stored("DELANGOFILE"), "0");
    Click(dialog, res::IDCANCEL);
    EXPECT_EQ(dialog.result_code(), res::IDCANCEL);
    EXPECT_EQ(Stored("DELORGFILE"), "1");
}

TEST_F(DeleteOptionsDialogTest, SaveThenAChangeThenOkKeepsTheSavedValuesInTheFile) {
    CDeleteOptionsDlg dialog(profile, boxes);
    dialog.Open();
    Click(dialog, res::IDC_ASK_ORIGINAL);
    Click(dialog, res::IDC_ASK_ENCRYPTED);
    Click(dialog, res::IDC_SAVE_DELETE_OPTIONS);
    // Changed after saving, so the member and the file part ways: OK returns 0 while the file
    // still holds the 2 that was saved.
    Click(dialog, res::IDC_KEEP_ORIGINAL);
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.m_nDeleteOriginal, 0);
    EXPECT_EQ(dialog.m_nDeleteEncrypted, 2);
    EXPECT_EQ(Stored("DELORGFILE"), "2");
    EXPECT_EQ(Stored("DELANGOFILE"), "2");
}

TEST_F(DeleteOptionsDialogTest, AValueThatFitsNoButtonChecksNoneAndIsLeftAlone) {
    CDeleteOptionsDlg dialog(profile, boxes);
    dialog.m_nDeleteOriginal = 5;
    dialog.m_nDeleteEncrypted = -1;
    dialog.Open();
    // Counts through both groups by id, so it relies on these ids being consecutive; a gap would
    // make the lookup return null.
    for (int id = res::IDC_KEEP_ORIGINAL; id <= res::IDC_ASK_ENCRYPTED; ++id) {
        EXPECT_FALSE(Checked(dialog, id)) << id;
    }
    Click(dialog, res::IDC_SAVE_DELETE_OPTIONS);
    // With no button checked in either group, Save has nothing to write and does not even create
    // the file.
    EXPECT_FALSE(SettingsFileExists());
    Click(dialog, res::IDC_ASK_ENCRYPTED);
    Click(dialog, res::IDOK);
    // Only the group that now has a checked button is read back: -1 becomes 2, while the 5 stays.
    EXPECT_EQ(dialog.m_nDeleteOriginal, 5);
    EXPECT_EQ(dialog.m_nDeleteEncrypted, 2);
}

class CompressOptionsDialogTest : public testing::DialogTest {
  protected:
    std::string Stored(const char* key) { return Setting("DEFAULT", key); }
    // The five controls that follow box 133.
    static constexpr int kFollowers[] = {res::IDC_EACH_FILE, res::IDC_ALL_FILES,
                                         res::IDC_MODE_GROUP, res::IDC_EACH_FILE_NOTE,
                                         res::IDC_ALL_FILES_NOTE};
};

// Opening greys less than a click does: the group box and the two notes stay enabled until the
// compression box is first used.
TEST_F(CompressOptionsDialogTest, OpeningWithCompressionOffGreysOnlyTheTwoButtons) {
    CCompressOptionsDlg dialog(profile, boxes);
    dialog.m_nLhaMode = 1;
    dialog.Open();
    EXPECT_FALSE(Checked(dialog, res::IDC_LHA_COMPRESS));
    EXPECT_TRUE(Checked(dialog, res::IDC_ALL_FILES));
    EXPECT_FALSE(Enabled(dialog, res::IDC_EACH_FILE));
    EXPECT_FALSE(Enabled(dialog, res::IDC_ALL_FILES));
    EXPECT_TRUE(Enabled(dialog, res::IDC_MODE_GROUP));
    EXPECT_TRUE(Enabled(dialog, res::IDC_EACH_FILE_NOTE));
    EXPECT_TRUE(Enabled(dialog, res::IDC_ALL_FILES_NOTE));
}

TEST_F(CompressOptionsDialogTest, TheBoxEnablesAndGreysAllFiveTogether) {
    CCompressOptionsDlg dialog(profile, boxes);
    dialog.Open();
    // Compression is off at the start, so this click turns it on and the next one off. After that
    // all five are grey, unlike on opening.
    Click(dialog, res::IDC_LHA_COMPRESS);
    for (const int id : kFollowers) {
        EXPECT_TRUE(Enabled(dialog, id)) << id;
    }
    Click(dialog, res::IDC_LHA_COMPRESS);
    for (const int id : kFollowers) {
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    }
}

TEST_F(CompressOptionsDialogTest, OpeningWithCompressionOnEnablesTheButtons) {
    CCompressOptionsDlg dialog(profile, boxes);
    dialog.m_bLhaCompress = 1;
    dialog.m_bLhaExtract = 1;
    dialog.m_nLhaMode = 0;
    dialog.Open();
    EXPECT_TRUE(Checked(dialog, res::IDC_LHA_COMPRESS));
    EXPECT_TRUE(Checked(dialog, res::IDC_LHA_EXTRACT));
    EXPECT_TRUE(Checked(dialog, res::IDC_EACH_FILE));
    for (const int id : kFollowers) {
        EXPECT_TRUE(Enabled(dialog, id)) << id;
    }
}

TEST_F(CompressOptionsDialogTest, OkReturnsTheBoxesAndKeepsTheModeWhenCompressionIsTurnedOff) {
    CCompressOptionsDlg dialog(profile, boxes);
    dialog.m_bLhaCompress = 1;
    dialog.m_nLhaMode = 1;
    dialog.Open();
    // The mode has to be chosen before compression is turned off, because a greyed button no
    // longer takes a click.
    Click(dialog, res::IDC_EACH_FILE);
    Click(dialog, res::IDC_LHA_COMPRESS);
    Click(dialog, res::IDC_LHA_EXTRACT);
    Click(dialog, res::IDOK);
    EXPECT_EQ(dialog.result_code(), res::IDOK);
    EXPECT_EQ(dialog.m_bLhaCompress, 0);
    EXPECT_EQ(dialog.m_bLhaExtract, 1);
    EXPECT_EQ(dialog.m_nLhaMode, 0);  // read from the greyed buttons
    EXPECT_FALSE(SettingsFileExists());
}

TEST_F(CompressOptionsDialogTest, SaveWritesBothBoxesAlwaysAndTheModeOnlyWhenChecked) {
    CCompressOptionsDlg unchecked_mode(profile, boxes);
    // Mode 2 fits neither button, so none is checked: Save leaves LHAMODE out of the file and the
    // member keeps its 2.
    unchecked_mode.m_nLhaMode = 2;
    unchecked_mode.m_bLhaCompress = 1;
    unchecked_mode.Open();
    Click(unchecked_mode, res::IDC_SAVE_COMPRESS_OPTIONS);
    EXPECT_EQ(unchecked_mode.result_code(), 0);
    EXPECT_EQ(Stored("LHA-A"), "1");
    EXPECT_EQ(Stored("LHA-X"), "0");
    EXPECT_EQ(Stored("LHAMODE"), "(missing)");
    EXPECT_EQ(unchecked_mode.m_nLhaMode, 2);

    CCompressOptionsDlg checked_mode(profile, boxes);
    // Compression is off here and the mode buttons are grey, yet the mode is saved: what counts is
    // that a button is checked, not that it is enabled.
    checked_mode.m_nLhaMode = 1;
    checked_mode.Open();
    Click(checked_mode, res::IDC_LHA_EXTRACT);
    Click(checked_mode, res::IDC_SAVE_COMPRESS_OPTIONS);
    EXPECT_EQ(Stored("LHA-A"), "0");
    EXPECT_EQ(Stored("LHA-X"), "1");
    EXPECT_EQ(Stored("LHAMODE"), "1");
    Click(checked_mode, res::IDCANCEL);
    EXPECT_EQ(Stored("LHAMODE"), "1");
}

}  // namespace
}  // namespace morvik::dialogs
