/*
 * Holds the layouts of eight dialogs as compile-time tables and hands them out for reading. Each
 * dialog has its own array of controls, and one table at the end joins that array to the dialog's
 * id, title, rectangle, font and style. Callers either ask for one template by id or walk the
 * whole table; both ways lead to the same constant objects, so nothing is built at run time and no
 * order of calls matters. The layouts follow the conventions of Windows dialog resources, where
 * the order of the controls and their flags carry meaning.
 */
#include "res/dialog_templates.h"

#include <array>

#include "base/version.h"
#include "res/resource_ids.h"

namespace morvik::res {

namespace {

using enum ControlKind;

// Six of the eight templates share this style, so a flag added or removed here changes all six.
// The other two are the archive name dialog, which takes the variant below, and the file browser,
// which has kChild alone and an empty title. MORVIK_VERSION in the first array below must stay a
// string literal, since it is joined to the literal before it at compile time.
constexpr std::uint32_t kDialogStyle = kModalFrame | kCaption | kSysMenu;
// The archive name dialog has no system menu, so it cannot be closed from the title bar.
constexpr std::uint32_t kDialogStyleNoSysMenu = kModalFrame | kCaption;

// 100: About box.
constexpr std::array kAboutControls = {
    ControlTemplate{IDC_OWNER_CODE,
                    kEdit,
                    "",
                    {93, 50, 125, 12},
                    kReadOnly | kTabStop | kAutoHScroll | kNoHideSel},
    ControlTemplate{IDOK, kDefPushButton, "OK", {225, 9, 32, 14}, kTabStop | kGroup},
    ControlTemplate{IDC_COPY, kPushButton, "Copy", {226, 49, 32, 14}, kTabStop},
    ControlTemplate{IDC_STATIC, kIcon, "", {11, 10, 18, 20}, kNoStyle, IDI_ABOUT},
    ControlTemplate{
        IDC_STATIC, kLText, "Morvik Version " MORVIK_VERSION, {40, 10, 79, 8}, kNoStyle},
    ControlTemplate{IDC_STATIC, kLText, "あなたの公開鍵コード", {7, 51, 85, 8}, kNoStyle},
};

// 104: password registration.
constexpr std::array kRegisterControls = {
    ControlTemplate{IDC_PASSWORD, kEdit, "", {64, 10, 88, 12}, kTabStop | kAutoHScroll},
    ControlTemplate{IDC_CODE, kEdit, "", {64, 31, 125, 12}, kAutoHScroll | kNoHideSel},
    ControlTemplate{IDOK, kDefPushButton, "OK", {35, 52, 50, 14}, kTabStop},
    ControlTemplate{IDCANCEL, kPushButton, "ｷｬﾝｾﾙ", {116, 52, 50, 14}, kTabStop},
    ControlTemplate{IDC_STATIC, kLText, "公開鍵ｺｰﾄﾞ", {12, 33, 44, 8}, kNoStyle},
    ControlTemplate{IDC_STATIC, kLText, "パスワード", {12, 12, 44, 8}, kNoStyle},
};

// 105: recipient's code.
constexpr std::array kEncryptControls = {
    ControlTemplate{IDC_RECIPIENT_CODE, kEdit, "", {61, 32, 125, 12}, kTabStop | kAutoHScroll},
    ControlTemplate{IDOK, kDefPushButton, "暗号化", {38, 58, 50, 14}, kTabStop},
    ControlTemplate{IDCANCEL, kPushButton, "ｷｬﾝｾﾙ", {108, 58, 50, 14}, kTabStop},
    ControlTemplate{IDC_FILE_NAME,
                    kEdit,
                    "",
                    {61, 12, 125, 12},
                    kReadOnly | kTabStop | kAutoHScroll | kOemConvert},
    ControlTemplate{IDC_STATIC, kLText, "ファイル名", {9, 15, 44, 8}, kNoStyle},
    ControlTemplate{IDC_STATIC, kLText, "公開鍵ｺｰﾄﾞ", {9, 34, 44, 8}, kNoStyle},
};

// 113: the file browser view, a child window.
constexpr std::array kFileBrowserControls = {
    ControlTemplate{
        IDC_DIRECTORY_LIST,
        kListBox,
        "",
        {11, 17, 88, 68},
        kBorder | kVScroll | kTabStop | kNotify | kSort | kNoIntegralHeight | kWantKeyboardInput},
    ControlTemplate{IDC_DRIVE_BOX,
                    kComboBox,
                    "",
                    {11, 91, 31, 65},
                    kVScroll | kTabStop | kDropDownList | kSort},
    ControlTemplate{IDC_PATH_LABEL, kLText, "", {11, 4, 86, 8}, kGroup},
    ControlTemplate{IDC_DELETE_LABEL, kLText, "", {45, 88, 55, 8}, kGroup},
    ControlTemplate{IDC_LHA_LABEL, kLText, "", {45, 98, 55, 8}, kGroup},
};

// 115: delete options.
constexpr std::array kDeleteOptionsControls = {
    ControlTemplate{IDOK, kDefPushButton, "OK", {182, 9, 35, 14}, kTabStop},
    ControlTemplate{IDC_KEEP_ORIGINAL,
                    kAutoRadioButton,
                    "元のファイルは削除しない。",
                    {10, 13, 143, 10},
                    kGroup},
    ControlTemplate{IDC_DELETE_ORIGINAL,
                    kAutoRadioButton,
                    "元のファイルを必ず削除する。",
                    {10, 29, 143, 10},
                    kNoStyle},
    ControlTemplate{IDC_ASK_ORIGINAL,
                    kAutoRadioButton,
                    "元のファイルを削除するとき確認する。",
                    {10, 44, 150, 10},
                    kNoStyle},
    ControlTemplate{IDC_KEEP_ENCRYPTED,
                    kAutoRadioButton,
                    "暗号化ファイルは削除しない。",
                    {10, 71, 150, 10},
                    kGroup},
    ControlTemplate{IDC_DELETE_ENCRYPTED,
                    kAutoRadioButton,
                    "暗号化ファイルを必ず削除する。",
                    {10, 86, 150, 10},
                    kNoStyle},
    ControlTemplate{IDC_ASK_ENCRYPTED,
                    kAutoRadioButton,
                    "暗号化ファイルを削除するとき確認する。",
                    {10, 103, 160, 10},
                    kNoStyle},
    ControlTemplate{IDCANCEL, kPushButton, "ｷｬﾝｾﾙ", {182, 28, 35, 14}, kTabStop},
    ControlTemplate{IDC_SAVE_DELETE_OPTIONS, kPushButton, "保存(&S)", {182, 49, 35, 14}, kTabStop},
    ControlTemplate{IDC_STATIC, kGroupBox, "復元するとき", {6, 60, 168, 56}, kNoStyle},
    ControlTemplate{IDC_STATIC, kGroupBox, "簡易暗号化するとき", {6, 3, 168, 54}, kNoStyle},
};

// 116: compression and extraction options.
constexpr std::array kCompressOptionsControls = {
    ControlTemplate{IDOK, kDefPushButton, "OK", {178, 8, 35, 14}, kTabStop},
    ControlTemplate{IDCANCEL, kPushButton, "ｷｬﾝｾﾙ", {178, 26, 35, 14}, kTabStop},
    ControlTemplate{IDC_LHA_COMPRESS, kAutoCheckBox, "LHAで圧縮する。", {10, 9, 108, 10}, kTabStop},
    ControlTemplate{IDC_EACH_FILE,
                    kAutoRadioButton,
                    "指定ファイルを１つずつ圧縮→暗号化",
                    {11, 38, 157, 10},
                    kGroup},
    ControlTemplate{IDC_ALL_FILES,
                    kAutoRadioButton,
                    "指定ファイルをまとめて圧縮→暗号化",
                    {11, 65, 158, 10},
                    kNoStyle},
    ControlTemplate{
        IDC_MODE_GROUP, kGroupBox, "複数ファイルを一括処理するとき", {5, 25, 166, 62}, kNoStyle},
    ControlTemplate{IDC_SAVE_COMPRESS_OPTIONS, kPushButton, "保存", {178, 44, 35, 14}, kTabStop},
    ControlTemplate{IDC_EACH_FILE_NOTE,
                    kLText,
                    "(暗号化ファイル数=指定ファイル数)",
                    {18, 48, 133, 8},
                    kNoStyle},
    ControlTemplate{
        IDC_ALL_FILES_NOTE, kLText, "(暗号化ファイル数=１)", {18, 75, 133, 8}, kNoStyle},
    ControlTemplate{IDC_LHA_EXTRACT,
                    kAutoCheckBox,
                    "復元後、LHAファイルは解凍する。",
                    {10, 93, 139, 10},
                    kTabStop},
};

// 117: name of the one archive of a drop.
constexpr std::array kArchiveNameControls = {
    ControlTemplate{
        IDC_ARCHIVE_NAME, kEdit, "", {5, 35, 88, 13}, kTabStop | kAutoHScroll | kOemConvert},
    ControlTemplate{IDOK, kDefPushButton, "OK", {101, 34, 36, 14}, kTabStop},
    ControlTemplate{IDC_STATIC,
                    kLText,
                    "\u3000 \"まとめて圧縮\"のオプションが指定されています。"
                    "暗号化後のファイル名を入力して下さい。(\"＊\"部分を指定して下さい。)",
                    {5, 3, 176, 28},
                    kNoStyle},
    ControlTemplate{IDCANCEL, kPushButton, "ｷｬﾝｾﾙ", {145, 34, 36, 14}, kTabStop},
};

// 125: start-up password.
constexpr std::array kStartupPasswordControls = {
    ControlTemplate{IDC_PASSWORD, kEdit, "", {50, 6, 88, 12}, kTabStop | kAutoHScroll},
    ControlTemplate{IDOK, kDefPushButton, "OK", {144, 6, 35, 12}, kTabStop},
    ControlTemplate{IDCANCEL, kPushButton, "ｷｬﾝｾﾙ", {144, 25, 35, 12}, kTabStop},
    ControlTemplate{IDC_HIDE_INPUT, kAutoCheckBox, "非表示入力", {51, 27, 52, 10}, kTabStop},
    ControlTemplate{IDC_STATIC, kLText, "パスワード", {5, 9, 44, 8}, kNoStyle},
};

// Rectangles are x, y, width and height, those of controls being relative to their dialog. A
// dialog must be large enough for its controls: in the About box, 263 by 68, the Copy button ends
// at 226 + 32 = 258 and 49 + 14 = 63. The drive box of the file browser does pass the bottom, 91 +
// 65 = 156 against 128, because a combo box's height in such templates includes its dropped-down
// list. The number of entries is deduced from this list, so a new dialog needs no count changed,
// but its control array must be constexpr and declared above.
constexpr std::array kTemplates = {
    DialogTemplate{IDD_ABOUTBOX,
                   "Morvik のバージョン情報",
                   {34, 22, 263, 68},
                   "FixedSys",
                   10,
                   kDialogStyle,
                   kAboutControls},
    DialogTemplate{IDD_PASSWORD_REGISTER,
                   "パスワード登録",
                   {0, 0, 203, 73},
                   "FixedSys",
                   10,
                   kDialogStyle,
                   kRegisterControls},
    DialogTemplate{
        IDD_ENCRYPT, "暗号化", {0, 0, 195, 79}, "FixedSys", 10, kDialogStyle, kEncryptControls},
    DialogTemplate{
        IDD_FILE_BROWSER, "", {0, 0, 184, 128}, "System", 10, kChild, kFileBrowserControls},
    DialogTemplate{IDD_DELETE_OPTIONS,
                   "削除オプション",
                   {0, 0, 227, 122},
                   "FixedSys",
                   10,
                   kDialogStyle,
                   kDeleteOptionsControls},
    DialogTemplate{IDD_COMPRESS_OPTIONS,
                   "圧縮･解凍オプション",
                   {0, 0, 221, 107},
                   "FixedSys",
                   10,
                   kDialogStyle,
                   kCompressOptionsControls},
    DialogTemplate{IDD_ARCHIVE_NAME,
                   "暗号化ファイル名",
                   {0, 0, 183, 52},
                   "FixedSys",
                   10,
                   kDialogStyleNoSysMenu,
                   kArchiveNameControls},
    DialogTemplate{IDD_STARTUP_PASSWORD,
                   "Morvikの起動",
                   {0, 0, 183, 43},
                   "FixedSys",
                   10,
                   kDialogStyle,
                   kStartupPasswordControls},
};

}  // namespace

// Compares the id with each entry in turn, which is enough for a table this short. The first match
// wins, so a second entry with an id already in the table would never be found here. The result
// points into the constant table: it stays valid for the whole run, and the caller must not free
// it. An id without a template gives a null pointer, which callers have to check for. Control ids
// need the dialog as context, since IDOK and IDC_PASSWORD occur in several dialogs and IDC_STATIC
// even repeats within one.
const DialogTemplate* FindDialogTemplate(int id) {
    // The loop variable has to be a reference: with a copy, the address returned below would be
    // that of a local object that ends with the iteration.
    for (const DialogTemplate& t : kTemplates) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

// Gives a view of the whole table in the order of its declaration, not a copy, so it is cheap to
// call and remains valid throughout the run. The order of the controls inside each template
// matters as well: kGroup stands on the first radio button of each set, two sets of three in the
// delete options and one of two in the compression options. By the Windows convention a group
// lasts until the next control with that flag, so inserting or moving a radio button can shift it
// into another set.
std::span<const DialogTemplate> DialogTemplates() {
    return kTemplates;
}

}  // namespace morvik::res
