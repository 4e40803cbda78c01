#include "archiver/member_name.h"

#include <algorithm>
#include <optional>

#include "archiver/text_encoding.h"

namespace morvik::archiver {

namespace {

constexpr std::uint32_t kCodePageUtf8 = 65001;

std::string AsString(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string StoredNameInUtf8(const MemberHeader& h) {
    const std::span<const std::uint8_t> raw = h.name;
    std::optional<std::string> converted;
    if (h.code_page) {
        if (*h.code_page == kCodePageUtf8) {
            return AsString(raw);
        }
        // 932 (Shift-JIS), 1252 and the other Windows code pages are "CP<n>" to iconv.
        const std::string charset = "CP" + std::to_string(*h.code_page);
        converted = ConvertToUtf8(raw, charset.c_str());
    } else {
        const bool from_dos = h.level == 0 || (h.os_id && *h.os_id == kOsMsDos);
        if (from_dos && !IsValidUtf8(raw)) {
            converted = ConvertToUtf8(raw, "CP932");
        }
    }
    return converted ? *converted : AsString(raw);
}

}  // namespace

std::string BareMemberName(const MemberHeader& header) {
    const std::string name = StoredNameInUtf8(header);
    // On MS-DOS and Windows '\\' separates directories; for Unix tools it is a character.
    const bool dos_paths = header.level == 0 || (header.os_id && *header.os_id == kOsMsDos) ||
                           header.code_page.has_value();
    const auto cut = name.find_last_of(dos_paths ? "/\\" : "/");
    return cut == std::string::npos ? name : name.substr(cut + 1);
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
