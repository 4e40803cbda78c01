/*
 * Holds the fixed menu, shortcut and toolbar tables of the main window as compile-time data and
 * hands them out through read-only views. The tables share one set of command numbers, so a
 * command such as ID_FILE_ENCRYPT is the same number in the menu and on the toolbar. Position
 * matters as well: menu nesting and toolbar order follow from the order of the entries, so moving
 * a line changes the result.
 */
#include "res/main_frame_resources.h"

#include <array>

#include "res/resource_ids.h"

namespace morvik::res {

namespace {

using enum MenuEntryKind;

// Menu 2. Items that open a dialog end with "...".
constexpr std::array kMenu = {
    MenuEntry{kPopup, 0, "ﾌｧｲﾙ(&F)"},
    MenuEntry{kItem, ID_FILE_RESTORE, "復元(&R)..."},
    MenuEntry{kItem, ID_FILE_ENCRYPT, "暗号化(&L)..."},
    MenuEntry{kItem, ID_FILE_SIMPLE_ENCRYPT, "簡易暗号化(&E)..."},
    MenuEntry{kSeparator, 0, ""},
    MenuEntry{kPopup, 0, "オプション(&O)"},
    MenuEntry{kItem, ID_OPTION_DELETE, "削除(&D)..."},
    MenuEntry{kItem, ID_OPTION_COMPRESS, "圧縮･解凍(&L)..."},
    MenuEntry{kEndPopup, 0, ""},
    MenuEntry{kSeparator, 0, ""},
    MenuEntry{kItem, ID_APP_EXIT, "終了(&X)"},
    MenuEntry{kEndPopup, 0, ""},
    MenuEntry{kPopup, 0, "表示(&V)"},
    MenuEntry{kItem, ID_VIEW_TOOLBAR, "ツールバー(&T)"},
    MenuEntry{kItem, ID_VIEW_STATUS_BAR, "ステータス バー(&S)"},
    MenuEntry{kItem, ID_VIEW_STAY_FRONT, "最前面に表示(&F)"},
    MenuEntry{kItem, ID_VIEW_FIXED_SIZE, "ｳｨﾝﾄﾞｳｻｲｽﾞ固定(&W)"},
    MenuEntry{kEndPopup, 0, ""},
    MenuEntry{kPopup, 0, "登録(&S)"},
    MenuEntry{kItem, ID_REGISTER_PASSWORD, "パスワード(&P)..."},
    MenuEntry{kSeparator, 0, ""},
    MenuEntry{kItem, ID_APP_ABOUT, "バージョン情報(&A)..."},
    MenuEntry{kEndPopup, 0, ""},
};

// Accelerator table 2. Only the first three reach handlers; the others are kept so that the
// keys do what they always did: nothing.
constexpr std::array kAccelerators = {
    Accelerator{"Ctrl+N", ID_FILE_NEW},         Accelerator{"Ctrl+O", ID_FILE_OPEN},
    Accelerator{"Ctrl+S", ID_FILE_SAVE},        Accelerator{"Ctrl+Z", ID_EDIT_UNDO},
    Accelerator{"Alt+Backspace", ID_EDIT_UNDO}, Accelerator{"Ctrl+X", ID_EDIT_CUT},
    Accelerator{"Shift+Del", ID_EDIT_CUT},      Accelerator{"Ctrl+C", ID_EDIT_COPY},
    Accelerator{"Ctrl+Ins", ID_EDIT_COPY},      Accelerator{"Ctrl+V", ID_EDIT_PASTE},
    Accelerator{"Shift+Ins", ID_EDIT_PASTE},    Accelerator{"F6", ID_NEXT_PANE},
    Accelerator{"Shift+F6", ID_PREV_PANE},
};

// Image numbers run on past the gaps, which use no image: ID_REGISTER_PASSWORD is the seventh
// entry but has image 4, pixel columns 64 to 79 of the strip at 16 pixels each.
constexpr std::array kToolbar = {
    ToolbarButton{ID_VIEW_STAY_FRONT, 0},     ToolbarButton{ID_SEPARATOR, -1},
    ToolbarButton{ID_FILE_RESTORE, 1},        ToolbarButton{ID_FILE_ENCRYPT, 2},
    ToolbarButton{ID_FILE_SIMPLE_ENCRYPT, 3}, ToolbarButton{ID_SEPARATOR, -1},
    ToolbarButton{ID_REGISTER_PASSWORD, 4},   ToolbarButton{ID_APP_ABOUT, 5},
};

}  // namespace

// The span points into the constexpr table, so it stays valid for the whole run.
std::span<const MenuEntry> MainMenu() {
    return kMenu;
}

// A command can occur under two keys, as ID_EDIT_UNDO does with Ctrl+Z and Alt+Backspace, so a
// command number does not identify a single entry.
std::span<const Accelerator> MainAccelerators() {
    return kAccelerators;
}

std::span<const ToolbarButton> MainToolbar() {
    return kToolbar;
}

}  // namespace morvik::res
