/*
 * Checks the rules that turn the main frame's state into what the user sees, without creating a
 * window. A file command selects a processing mode with a title and a colour, and the flags and
 * options in FrameState decide check marks and label texts. An empty optional is a result of its
 * own here: the command has no mode or no check state, or a label keeps its text.
 */
#include "shell/frame_state.h"

#include <gtest/gtest.h>

namespace morvik::shell {
namespace {

using namespace res;

TEST(ProcessingModeTest, EachFileCommandHasItsTitleAndColour) {
    struct Case {
        int command;
        int title;
        Rgb colour;
    };
    // Red is the high byte of the colour: 0xFF0000 is full red, and 0x007F00 is green at 127.
    for (const Case& c : {Case{ID_FILE_RESTORE, IDS_TITLE_RESTORE, 0x0000FF},
                          Case{ID_FILE_ENCRYPT, IDS_TITLE_ENCRYPT, 0xFF0000},
                          Case{ID_FILE_SIMPLE_ENCRYPT, IDS_TITLE_SIMPLE_ENCRYPT, 0x007F00}}) {
        const std::optional<ProcessingMode> mode = ProcessingModeOf(c.command);
        ASSERT_TRUE(mode) << c.command;
        EXPECT_EQ(mode->title, c.title);
        EXPECT_EQ(mode->text_colour, c.colour);
    }
    EXPECT_FALSE(ProcessingModeOf(ID_VIEW_STAY_FRONT));
}

TEST(ProcessingModeTest, SelectingSetsOneFlagAndTheCommandAndClearingKeepsTheCommand) {
    FrameState state;
    state.m_bDragDrop = true;
    SelectProcessingMode(state, ID_FILE_ENCRYPT);
    EXPECT_TRUE(state.m_bEncryptMode);
    EXPECT_FALSE(state.m_bRestoreMode);
    EXPECT_FALSE(state.m_bSimpleMode);
    EXPECT_EQ(state.m_nCurrentCommand, ID_FILE_ENCRYPT);
    // Choosing another mode must also drop the previous flag, so that no two modes are on
    // together.
    SelectProcessingMode(state, ID_FILE_SIMPLE_ENCRYPT);
    EXPECT_FALSE(state.m_bEncryptMode);
    EXPECT_TRUE(state.m_bSimpleMode);
    // A command without a mode does not replace the remembered one.
    SelectProcessingMode(state, ID_APP_ABOUT);
    EXPECT_EQ(state.m_nCurrentCommand, ID_FILE_SIMPLE_ENCRYPT);
    // Clearing removes the flag but keeps the command, which lets a later switch to drag and drop
    // return to the last mode.
    ClearProcessingModes(state);
    EXPECT_FALSE(state.m_bSimpleMode);
    EXPECT_EQ(state.m_nCurrentCommand, ID_FILE_SIMPLE_ENCRYPT);
}

TEST(CheckStateTest, FileCommandsAreCheckedOnlyInDragAndDropMode) {
    FrameState state;
    state.m_bRestoreMode = true;  // cannot happen, but the check still needs the mode on
    // An empty optional does not equal false, so this also proves that the command has a check
    // state, merely an unchecked one.
    EXPECT_EQ(CheckStateOf(state, ID_FILE_RESTORE), false);
    state.m_bDragDrop = true;
    EXPECT_EQ(CheckStateOf(state, ID_FILE_RESTORE), true);
    EXPECT_EQ(CheckStateOf(state, ID_FILE_ENCRYPT), false);
    EXPECT_EQ(CheckStateOf(state, ID_VIEW_STAY_FRONT), true);
    state.m_bToolBarVisible = false;
    EXPECT_EQ(CheckStateOf(state, ID_VIEW_TOOLBAR), false);
    EXPECT_EQ(CheckStateOf(state, ID_VIEW_STATUS_BAR), true);
    // These commands have no check state at all, which differs from being unchecked.
    EXPECT_EQ(CheckStateOf(state, ID_VIEW_FIXED_SIZE), std::nullopt);
    EXPECT_EQ(CheckStateOf(state, ID_OPTION_DELETE), std::nullopt);
}

// The labels' table: a missing id leaves that label as it was.
TEST(OptionLabelsTest, ChosenByTheCurrentCommandAndTheOptions) {
    constexpr std::optional<int> kUnchanged;
    struct Case {
        const char* name;
        int command;
        // Restoring reads delete_encrypted and extract. Both encryptions read compress and mode,
        // but only the simple one reads delete_original.
        int delete_original, delete_encrypted, compress, extract, mode;
        std::optional<int> delete_label, lha_label;
    };
    // Options a command must ignore often hold a conflicting value. "restore keep" has
    // delete_original 1 and delete_encrypted 0, so reading the wrong one would give the yes label.
    // For the delete rules 0 is no, 1 yes and 2 ask, and other values leave the label alone.
    // Extract counts any nonzero value as yes, as the 7 in "restore ask" shows.
    const Case cases[] = {
        {"restore keep", ID_FILE_RESTORE, 1, 0, 1, 0, 0, IDS_LABEL_DELETE_NO, IDS_LABEL_EXTRACT_NO},
        {"restore delete", ID_FILE_RESTORE, 0, 1, 0, 1, 0, IDS_LABEL_DELETE_YES,
         IDS_LABEL_EXTRACT_YES},
        {"restore ask", ID_FILE_RESTORE, 0, 2, 0, 7, 0, IDS_LABEL_DELETE_ASK,
         IDS_LABEL_EXTRACT_YES},
        {"restore unknown rule", ID_FILE_RESTORE, 0, 5, 0, 0, 0, kUnchanged, IDS_LABEL_EXTRACT_NO},
        {"encrypt never deletes", ID_FILE_ENCRYPT, 1, 1, 0, 1, 1, IDS_LABEL_DELETE_NO,
         IDS_LABEL_COMPRESS_NO},
        {"encrypt each", ID_FILE_ENCRYPT, 2, 2, 1, 0, 0, IDS_LABEL_DELETE_NO,
         IDS_LABEL_COMPRESS_EACH},
        {"encrypt all", ID_FILE_ENCRYPT, 2, 2, 1, 0, 1, IDS_LABEL_DELETE_NO,
         IDS_LABEL_COMPRESS_ALL},
        {"encrypt unknown mode", ID_FILE_ENCRYPT, 2, 2, 1, 0, 2, IDS_LABEL_DELETE_NO, kUnchanged},
        {"encrypt off, mode ignored", ID_FILE_ENCRYPT, 2, 2, 0, 0, 2, IDS_LABEL_DELETE_NO,
         IDS_LABEL_COMPRESS_NO},
        {"simple keep", ID_FILE_SIMPLE_ENCRYPT, 0, 1, 0, 0, 0, IDS_LABEL_DELETE_NO,
         IDS_LABEL_COMPRESS_NO},
        {"simple delete all", ID_FILE_SIMPLE_ENCRYPT, 1, 0, 1, 0, 1, IDS_LABEL_DELETE_YES,
         IDS_LABEL_COMPRESS_ALL},
        {"simple ask each", ID_FILE_SIMPLE_ENCRYPT, 2, 0, 1, 0, 0, IDS_LABEL_DELETE_ASK,
         IDS_LABEL_COMPRESS_EACH},
        {"simple unknown both", ID_FILE_SIMPLE_ENCRYPT, 9, 0, 1, 0, 3, kUnchanged, kUnchanged},
        {"another command", ID_APP_ABOUT, 0, 0, 0, 0, 0, kUnchanged, kUnchanged},
    };
    for (const Case& c : cases) {
        // A fresh state for each row keeps one row's options out of the next.
        FrameState state;
        state.m_nCurrentCommand = c.command;
        state.m_nDeleteOriginal = c.delete_original;
        state.m_nDeleteEncrypted = c.delete_encrypted;
        state.m_nLhaCompress = c.compress;
        state.m_nLhaExtract = c.extract;
        state.m_nLhaMode = c.mode;
        const OptionLabelTexts texts = OptionLabelsFor(state);
        EXPECT_EQ(texts.delete_label, c.delete_label) << c.name;
        EXPECT_EQ(texts.lha_label, c.lha_label) << c.name;
    }
}

}  // namespace
}  // namespace morvik::shell
