#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "res/resource_ids.h"

// The main frame's state record and the rules that read it: which processing mode a command
// selects, which texts the two option labels get. No Qt, so that the tables can be tested
// alone; the main frame owns one record and applies what these functions answer.

namespace morvik::shell {

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kRed = 0xFF0000;
inline constexpr Rgb kDarkGreen = 0x007F00;
inline constexpr Rgb kBlue = 0x0000FF;

struct FrameState {
    // The toolbar and the status bar exist and are shown.
    bool m_bToolBarVisible = true;
    bool m_bStatusBarVisible = true;
    // Drag-and-drop mode and its processing modes: at most one mode flag is set, and only
    // while m_bDragDrop is.
    bool m_bDragDrop = false;
    bool m_bSimpleMode = false;
    bool m_bEncryptMode = false;
    bool m_bRestoreMode = false;
    // The processing mode last selected; it survives switching drag-and-drop mode off.
    int m_nCurrentCommand = res::ID_FILE_RESTORE;
    // The five options as the settings file stores them. Values outside the known ones are
    // kept as they are: the labels leave themselves unchanged for them.
    int m_nDeleteOriginal = 2;   // after simple encryption: 0 keep, 1 delete, 2 ask
    int m_nDeleteEncrypted = 2;  // after restoring: 0 keep, 1 delete, 2 ask
    // Compression and extraction are flags, kept as the stored integers (0 off, else on) so
    // that an unknown value survives; hence m_n, not the dialog's m_b.
    int m_nLhaCompress = 0;
    int m_nLhaExtract = 0;
    int m_nLhaMode = 1;  // 0 an archive per file, 1 one archive for all
    // The working directory: the path label's text, copied when a command needs it.
    std::string m_strWorkDir;
    // The owner's code from the password gate; never changed afterwards.
    std::string m_strOwnerCode;
};

// What selecting a processing mode in drag-and-drop mode shows.
struct ProcessingMode {
    int command;      // ID_FILE_RESTORE, ID_FILE_ENCRYPT or ID_FILE_SIMPLE_ENCRYPT
    int title;        // string id of the window title
    Rgb text_colour;  // of the view's controls
};

// The row of a file command; std::nullopt for any other command.
std::optional<ProcessingMode> ProcessingModeOf(int command);

// Sets the mode flags and the current command for a file command while drag-and-drop mode is
// on.
void SelectProcessingMode(FrameState& state, int command);

// Switches drag-and-drop mode off: all three mode flags cleared, the current command kept.
void ClearProcessingModes(FrameState& state);

// The check state of a command's menu item and toolbar button; std::nullopt for commands that
// are never checked.
std::optional<bool> CheckStateOf(const FrameState& state, int command);

// The string ids that the delete label (145) and the compression label (147) get; std::nullopt
// leaves that label unchanged. Label 145 is written before label 147.
struct OptionLabelTexts {
    std::optional<int> delete_label;
    std::optional<int> lha_label;
};
OptionLabelTexts OptionLabelsFor(const FrameState& state);

}  // namespace morvik::shell
