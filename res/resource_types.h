#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The shapes of the resource script's data. The script itself is plain tables (menu.cpp,
// dialog_templates.cpp, ...) so that it can be read and diffed like the original resource
// script; the Qt layer (framework/) turns them into widgets.

namespace morvik::res {

// What a dialog control is. The kinds are the ones the templates use.
enum class ControlKind {
    kEdit,
    kPushButton,
    kDefPushButton,
    kAutoCheckBox,
    kAutoRadioButton,
    kGroupBox,
    kLText,  // static text, left aligned, wrapping
    kIcon,   // static icon; ControlTemplate::icon names the icon resource
    kListBox,
    kComboBox,
};

// Style flags of a control or a dialog. They keep the meaning of the original window styles;
// framework/ says how each one is honoured.
enum Style : std::uint32_t {
    kNoStyle = 0,
    kTabStop = 1u << 0,   // reached with the Tab key
    kGroup = 1u << 1,     // starts a group (radio buttons, arrow-key navigation)
    kReadOnly = 1u << 2,  // edit: can be selected and copied, not changed
    kAutoHScroll = 1u << 3,
    kNoHideSel = 1u << 4,   // edit: keeps its selection when it loses the focus
    kOemConvert = 1u << 5,  // edit: OEM character conversion (no counterpart here)
    kPassword = 1u << 6,    // edit: masked from the start
    kBorder = 1u << 7,
    kVScroll = 1u << 8,
    kNotify = 1u << 9,
    kSort = 1u << 10,
    kNoIntegralHeight = 1u << 11,
    kWantKeyboardInput = 1u << 12,
    kDropDownList = 1u << 13,
    kDisabled = 1u << 14,
    // Dialog styles.
    kCaption = 1u << 20,
    kSysMenu = 1u << 21,
    kModalFrame = 1u << 22,
    kChild = 1u << 23,
};

constexpr std::uint32_t operator|(Style a, Style b) {
    return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b);
}
constexpr std::uint32_t operator|(std::uint32_t a, Style b) {
    return a | static_cast<std::uint32_t>(b);
}

// A rectangle in dialog units: x horizontal quarters and y vertical eighths of the dialog
// font's average character width and height.
struct DialogRect {
    int x;
    int y;
    int width;
    int height;
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string_view text;  // UTF-8
    DialogRect rect;
    std::uint32_t style;
    int icon = 0;  // icon resource of a kIcon control
};

struct DialogTemplate {
    int id;
    std::string_view caption;  // UTF-8; empty for a child window
    DialogRect rect;           // x, y only matter for dialogs that do not centre themselves
    std::string_view font_face;
    int font_points;
    std::uint32_t style;
    std::span<const ControlTemplate> controls;  // in template (tab) order
};

enum class MenuEntryKind { kPopup, kEndPopup, kItem, kSeparator };

// One line of the menu, in the nesting order of a resource script: a kPopup opens a submenu
// that the matching kEndPopup closes.
struct MenuEntry {
    MenuEntryKind kind;
    int command;            // kItem only
    std::string_view text;  // UTF-8, "&" before the mnemonic letter
};

struct Accelerator {
    std::string_view keys;  // in the portable text form of key sequences, e.g. "Shift+Ins"
    int command;
};

struct ToolbarButton {
    int command;  // ID_SEPARATOR for a gap
    int image;    // index into the toolbar strip; -1 for a gap
};

struct StringResource {
    int id;
    std::string_view text;  // UTF-8; "%1" where a value is inserted
};

}  // namespace morvik::res
