#pragma once

#include <string_view>

namespace morvik::settings {

// Every section and key of the settings file, with its default. Section names are spelled
// exactly as the file has always had them: "DEFAUTL" (window and password input) and
// "DEFAULT" (processing options) are two different sections.

struct IntSetting {
    std::string_view section;
    std::string_view key;
    int default_value;
};

struct StringSetting {
    std::string_view section;
    std::string_view key;
    std::string_view default_value;
};

inline constexpr std::string_view kOwnerSection = "PUBCODE LIST";
inline constexpr std::string_view kWindowSection = "DEFAUTL";
inline constexpr std::string_view kOptionsSection = "DEFAULT";

// The owner's public key code (never the password). Empty or missing: no password registered.
inline constexpr StringSetting kOwnerCode{kOwnerSection, "OWNER", ""};

// Outer width of the main window in pixels. Read with 168 when the window is created and with
// 172 when the status bar is first laid out.
inline constexpr IntSetting kWindowWidth{kWindowSection, "WX", 168};
inline constexpr IntSetting kWindowWidthForStatusPane{kWindowSection, "WX", 172};
// Outer height of the main window in pixels.
inline constexpr IntSetting kWindowHeight{kWindowSection, "WY", 255};
// Non-zero: the start-up password is masked while typed.
inline constexpr IntSetting kHidePasswordInput{kWindowSection, "PASSINPUT", 0};

// After simple encryption, the original: 0 keep, 1 delete, 2 ask.
inline constexpr IntSetting kDeleteOriginal{kOptionsSection, "DELORGFILE", 2};
// After restoring, the encrypted file: 0 keep, 1 delete, 2 ask.
inline constexpr IntSetting kDeleteEncrypted{kOptionsSection, "DELANGOFILE", 2};
// Non-zero: compress with LHA before encrypting.
inline constexpr IntSetting kLhaCompress{kOptionsSection, "LHA-A", 0};
// Non-zero: extract a restored LHA archive.
inline constexpr IntSetting kLhaExtract{kOptionsSection, "LHA-X", 0};
// Several files together: 0 one archive per file, 1 one archive for all.
inline constexpr IntSetting kLhaMode{kOptionsSection, "LHAMODE", 1};
// The directory last shown by the file browser.
inline constexpr StringSetting kBrowserPath{kOptionsSection, "PATH", ""};

}  // namespace morvik::settings
