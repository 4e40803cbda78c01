#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/setting_keys.h"

namespace morvik::settings {

// The application's four settings operations over one INI file. There is no cache: every
// read reads the file and every write reaches it at once (through a temporary file and a
// rename), so a change made by one part of the program is seen by every later read.
class Profile {
  public:
    explicit Profile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The value's leading decimal digits as an unsigned 16-bit number (wrapping), or the
    // default when the file, section or key is missing.
    std::uint16_t GetProfileInt(std::string_view section, std::string_view key,
                                int default_value) const;
    // The value, cut to 259 characters, or the default when missing.
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view default_value) const;
    // Writes the value as signed 16-bit decimal text ("%d"). False when the write failed.
    bool WriteProfileInt(std::string_view section, std::string_view key, int value) const;
    bool WriteProfileString(std::string_view section, std::string_view key,
                            std::string_view value) const;

    // The same through the table of settings, with the table's section, key and default.
    std::uint16_t Get(const IntSetting& setting) const;
    std::string Get(const StringSetting& setting) const;
    bool Write(const IntSetting& setting, int value) const;
    bool Write(const StringSetting& setting, std::string_view value) const;

  private:
    std::string path_;
};

// The settings file of a program file: $XDG_CONFIG_HOME (default ~/.config), then the program
// file's name without its extension, plus ".ini" ("vembra" gives vembra.ini).
std::string SettingsPathForProgram(std::string_view program_path);

}  // namespace morvik::settings
