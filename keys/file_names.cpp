/*
 * Works on '/'-separated paths purely as text, without touching the file system; each function
 * searches for the last slash itself and returns a new string.
 */
#include "keys/file_names.h"

namespace morvik::keys {

std::string GetFileTitlePart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DirectoryOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string ReplaceExtension(std::string_view text, std::string_view ext) {
    const std::size_t slash = text.rfind('/');
    const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = text.rfind('.');
    std::string result(text);
    // A dot inside a directory name lies before name_start: "a.b/c" has its dot at 1 and
    // name_start at 4, so the extension is appended.
    if (dot != std::string_view::npos && dot > name_start) {
        result.resize(dot);
    }
    result += '.';
    result += ext.substr(0, 3);
    return result;
}

}  // namespace morvik::keys
