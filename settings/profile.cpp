/*
 * Turns the text values of one INI file into typed settings with defaults, and derives the path of
 * that file from a program's path. Calls that take a table setting unpack its section, key and
 * default for the calls that take these separately. Read goes to ReadIniValue itself, since the
 * plain reads have already folded a failure into the default.
 */
#include "settings/profile.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "settings/ini_file.h"

namespace morvik::settings {

namespace {

// The longest string stored and read: a path the system can open (PATH_MAX includes the
// terminating zero). A cut value would be another value, a cut PATH another directory: a
// longer value is refused when written and read as missing.
constexpr std::size_t kMaxStringLength = PATH_MAX - 1;

WriteResult TooLong() {
    return WriteResult{false,
                       "the value is longer than " + std::to_string(kMaxStringLength) + " bytes"};
}

std::uint16_t LeadingDigits(std::string_view text) {
    std::uint16_t value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') {
            break;
        }
        // The cast wraps modulo 65536 at each digit: "70000" reaches 7000, then 70000 - 65536 =
        // 4464. Text without a leading digit, an empty value included, gives 0 and not the
        // caller's default.
        value = static_cast<std::uint16_t>(value * 10 + (ch - '0'));
    }
    return value;
}

std::string ConfigDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty value is passed over, as it would make the settings file depend on the
    // working directory.
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        // The entry belongs to the C library and a later lookup may overwrite it; the return below
        // copies the directory at once.
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : "/";
    }
    return std::string(home) + "/.config";
}

}  // namespace

std::uint16_t Profile::GetProfileInt(std::string_view section, std::string_view key,
                                     int default_value) const {
    const ReadResult read = ReadIniValue(path_, section, key);
    return read.status == ReadResult::Status::kFound ? LeadingDigits(read.value)
                                                     : static_cast<std::uint16_t>(default_value);
}

std::string Profile::GetProfileString(std::string_view section, std::string_view key,
                                      std::string_view default_value) const {
    ReadResult read = ReadIniValue(path_, section, key);
    if (read.status == ReadResult::Status::kFound && read.value.size() <= kMaxStringLength) {
        return std::move(read.value);
    }
    return std::string(default_value);
}

WriteResult Profile::WriteProfileInt(std::string_view section, std::string_view key,
                                     int value) const {
    // The cast keeps the low 16 bits, so 70000 is stored as "4464".
    return WriteIniValue(path_, section, key, std::to_string(static_cast<std::int16_t>(value)));
}

WriteResult Profile::WriteProfileString(std::string_view section, std::string_view key,
                                        std::string_view value) const {
    if (value.size() > kMaxStringLength) {
        return TooLong();
    }
    return WriteIniValue(path_, section, key, value);
}

std::uint16_t Profile::Get(const IntSetting& setting) const {
    return GetProfileInt(setting.section, setting.key, setting.default_value);
}

std::string Profile::Get(const StringSetting& setting) const {
    return GetProfileString(setting.section, setting.key, setting.default_value);
}

WriteResult Profile::Write(const IntSetting& setting, int value) const {
    return WriteProfileInt(setting.section, setting.key, value);
}

WriteResult Profile::Write(const StringSetting& setting, std::string_view value) const {
    return WriteProfileString(setting.section, setting.key, value);
}

StringRead Profile::Read(const StringSetting& setting) const {
    ReadResult read = ReadIniValue(path_, setting.section, setting.key);
    // Must come before the fallback below, which would otherwise report an unreadable file as a
    // successful default. An over-long value still gives ok with the default.
    if (read.failed()) {
        return StringRead{false, {}, std::move(read.reason)};
    }
    std::string value =
        read.status == ReadResult::Status::kFound && read.value.size() <= kMaxStringLength
            ? std::move(read.value)
            : std::string(setting.default_value);
    return StringRead{true, std::move(value), {}};
}

std::string SettingsPathForProgram(std::string_view program_path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name. Cutting the directory
    // first keeps its dots out of the extension search.
    std::string_view name = program_path.substr(program_path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    // A leading dot is part of the name: ".tool" stays whole, while "a.b.c" becomes "a.b".
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return ConfigDirectory() + "/" + std::string(name) + ".ini";
}

}  // namespace morvik::settings
