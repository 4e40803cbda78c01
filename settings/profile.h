#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ini_file.h"
#include "settings/setting_keys.h"

namespace morvik::settings {

// A string setting read by someone who acts on the answer: when ok, value is the stored value
// or the default; when the file exists but cannot be read, ok is false and reason says why.
struct [[nodiscard]] StringRead {
    bool ok = true;
    std::string value;
    std::string reason;
};

// The application's four settings operations over one INI file. There is no cache: every
// read reads the file and every write reaches it at once (through a temporary file and a
// rename), so a change made by one part of the program is seen by every later read.
//
// The plain reads (GetProfileInt, GetProfileString, Get) give the default for a file that
// exists but cannot be read, as for a missing one: they serve readers that only show or size
// something. A reader whose answer decides whether something is written (is a code
// registered?) uses Read, which tells the two apart. Every write of an unreadable file fails,
// so the default a plain read gave never replaces what the file holds.
class Profile {
  public:
    explicit Profile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The value's leading decimal digits as an unsigned 16-bit number (wrapping), or the
    // default when the file, section or key is missing.
    std::uint16_t GetProfileInt(std::string_view section, std::string_view key,
                                int default_value) const;
    // The value, or the default when missing or longer than a path can be (PATH_MAX - 1
    // bytes): a cut value would be another one.
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view default_value) const;
    // Writes the value as signed 16-bit decimal text ("%d").
    WriteResult WriteProfileInt(std::string_view section, std::string_view key, int value) const;
    // Refuses a text holding CR or LF, or longer than PATH_MAX - 1 bytes.
    WriteResult WriteProfileString(std::string_view section, std::string_view key,
                                   std::string_view value) const;

    // The same through the table of settings, with the table's section, key and default.
    std::uint16_t Get(const IntSetting& setting) const;
    std::string Get(const StringSetting& setting) const;
    WriteResult Write(const IntSetting& setting, int value) const;
    WriteResult Write(const StringSetting& setting, std::string_view value) const;
    // The value or the default (as GetProfileString), or the reason the file cannot be read.
    StringRead Read(const StringSetting& setting) const;

  private:
    std::string path_;
};

// The settings file of a program file: $XDG_CONFIG_HOME (default ~/.config), then the program
// file's name without its extension, plus ".ini" ("vembra" gives vembra.ini).
std::string SettingsPathForProgram(std::string_view program_path);

}  // namespace morvik::settings
