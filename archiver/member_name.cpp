#include "archiver/member_name.h"

#include <algorithm>
#include <optional>

#include "archiver/text_encoding.h"

namespace morvik::archiver {

namespace {

constexpr std::uint32_t kCodePageUtf8 = 65001;
constexpr std::uint8_t kDirectorySeparator = 0xFF;  // between the parts of extended header 0x02

std::string AsString(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

struct Text {
    std::string utf8;
    bool from_windows = false;  // converted from a Windows code page
};

Text InUtf8(const MemberHeader& h, std::span<const std::uint8_t> raw) {
    if (h.code_page) {
        if (*h.code_page == kCodePageUtf8) {
            return {AsString(raw), false};
        }
        // 932 (Shift-JIS), 1252 and the other Windows code pages are "CP<n>" to iconv.
        const std::string charset = "CP" + std::to_string(*h.code_page);
        if (auto converted = ConvertToUtf8(raw, charset.c_str())) {
            return {*converted, true};
        }
        return {AsString(raw), false};
    }
    if (IsValidUtf8(raw)) {
        return {AsString(raw), false};
    }
    if (auto converted = ConvertToUtf8(raw, "CP932")) {
        return {*converted, true};
    }
    return {AsString(raw), false};
}

}  // namespace

std::string BareMemberName(const MemberHeader& header) {
    const Text name = InUtf8(header, header.name);
    // On MS-DOS and Windows '\\' separates directories; for Unix tools it is a character. The
    // name field of level-0/1 headers holds an MS-DOS path whatever the tool's system (Atari
    // tools write "sub\\f.txt" there too); lhasa reads it so.
    const bool dos_paths = header.name_is_dos_path || header.level == 0 ||
                           (header.os_id && *header.os_id == kOsMsDos) ||
                           header.code_page.has_value() || name.from_windows;
    const auto cut = name.utf8.find_last_of(dos_paths ? "/\\" : "/");
    return cut == std::string::npos ? name.utf8 : name.utf8.substr(cut + 1);
}

std::string StoredMemberName(const MemberHeader& header) {
    std::string shown;
    const std::span<const std::uint8_t> dir = header.directory;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == kDirectorySeparator) {
            if (i > start) {
                shown += InUtf8(header, dir.subspan(start, i - start)).utf8 + "/";
            }
            start = i + 1;
        }
    }
    shown += InUtf8(header, header.name).utf8;
    for (char& c : shown) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            c = '?';
        }
    }
    return shown;
}

bool IsSafeBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool MemberHasName(const MemberHeader& header, std::span<const std::uint8_t> name) {
    return header.directory.empty() &&
           std::equal(header.name.begin(), header.name.end(), name.begin(), name.end());
}

}  // namespace morvik::archiver
