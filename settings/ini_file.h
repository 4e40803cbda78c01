#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvik::settings {

// The project's INI reader and writer, with the semantics of the classic private profile
// functions: section and key names match without regard to (ASCII) case, the first matching
// section and key win, blanks around names and values are ignored, lines starting with ';'
// are comments. Nothing is cached.

// The value of key in section, or std::nullopt when the file, section or key is missing.
std::optional<std::string> ReadIniValue(const std::string& path, std::string_view section,
                                        std::string_view key);

// Sets key in section to value: replaces the key's line where it stands, or appends the key
// at the end of its section, or appends the section at the end of the file; every other line
// stays as it was. The file and its directory are created when missing. The new content is
// written to a temporary file in the same directory and renamed over the old one, so a
// failure never leaves a half-written file. False when the write failed.
bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace morvik::settings
