/*
 * Turns command ids and option values into mode flags, check marks, colours and string ids,
 * without touching a widget. SelectProcessingMode writes the flags that CheckStateOf reads, and
 * the current command by which OptionLabelsFor picks its two labels. ClearProcessingModes undoes
 * only the flags. The lookups answer std::nullopt for a value outside their cases, which the frame
 * takes as nothing to show or change.
 */
#include "shell/frame_state.h"

namespace morvik::shell {

namespace {

std::optional<int> DeleteLabel(int rule) {
    switch (rule) {
        case 0:
            return res::IDS_LABEL_DELETE_NO;
        case 1:
            return res::IDS_LABEL_DELETE_YES;
        case 2:
            return res::IDS_LABEL_DELETE_ASK;
        default:
            return std::nullopt;
    }
}

// A zero m_nLhaCompress decides before the mode is looked at, so an unknown m_nLhaMode matters
// only while compression is on: 0 with mode 7 gives the "no" label, 1 with mode 7 gives
// std::nullopt.
std::optional<int> CompressLabel(const FrameState& state) {
    if (state.m_nLhaCompress == 0) {
        return res::IDS_LABEL_COMPRESS_NO;
    }
    switch (state.m_nLhaMode) {
        case 0:
            return res::IDS_LABEL_COMPRESS_EACH;
        case 1:
            return res::IDS_LABEL_COMPRESS_ALL;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<ProcessingMode> ProcessingModeOf(int command) {
    switch (command) {
        case res::ID_FILE_RESTORE:
            return ProcessingMode{command, res::IDS_TITLE_RESTORE, kBlue};
        case res::ID_FILE_ENCRYPT:
            return ProcessingMode{command, res::IDS_TITLE_ENCRYPT, kRed};
        case res::ID_FILE_SIMPLE_ENCRYPT:
            return ProcessingMode{command, res::IDS_TITLE_SIMPLE_ENCRYPT, kDarkGreen};
        default:
            return std::nullopt;
    }
}

void SelectProcessingMode(FrameState& state, int command) {
    // Returning before the first write keeps a non-file command out of m_nCurrentCommand, which
    // the frame issues again when drag-and-drop mode is switched on.
    if (!ProcessingModeOf(command)) {
        return;
    }
    state.m_bRestoreMode = command == res::ID_FILE_RESTORE;
    state.m_bEncryptMode = command == res::ID_FILE_ENCRYPT;
    state.m_bSimpleMode = command == res::ID_FILE_SIMPLE_ENCRYPT;
    state.m_nCurrentCommand = command;
}

void ClearProcessingModes(FrameState& state) {
    state.m_bRestoreMode = false;
    state.m_bEncryptMode = false;
    state.m_bSimpleMode = false;
}

std::optional<bool> CheckStateOf(const FrameState& state, int command) {
    switch (command) {
        case res::ID_FILE_RESTORE:
            return state.m_bDragDrop && state.m_bRestoreMode;
        case res::ID_FILE_ENCRYPT:
            return state.m_bDragDrop && state.m_bEncryptMode;
        case res::ID_FILE_SIMPLE_ENCRYPT:
            return state.m_bDragDrop && state.m_bSimpleMode;
        case res::ID_VIEW_STAY_FRONT:
            return state.m_bDragDrop;
        case res::ID_VIEW_TOOLBAR:
            return state.m_bToolBarVisible;
        case res::ID_VIEW_STATUS_BAR:
            return state.m_bStatusBarVisible;
        default:
            return std::nullopt;
    }
}

OptionLabelTexts OptionLabelsFor(const FrameState& state) {
    switch (state.m_nCurrentCommand) {
        case res::ID_FILE_RESTORE:
            // For restoring, the second label carries the extraction setting; a nonzero value such
            // as -1 counts as on.
            return {DeleteLabel(state.m_nDeleteEncrypted), state.m_nLhaExtract != 0
                                                               ? res::IDS_LABEL_EXTRACT_YES
                                                               : res::IDS_LABEL_EXTRACT_NO};
        case res::ID_FILE_ENCRYPT:
            // This mode shows the "no" text whatever m_nDeleteOriginal holds.
            return {res::IDS_LABEL_DELETE_NO, CompressLabel(state)};
        case res::ID_FILE_SIMPLE_ENCRYPT:
            return {DeleteLabel(state.m_nDeleteOriginal), CompressLabel(state)};
        default:
            return {};
    }
}

}  // namespace morvik::shell
