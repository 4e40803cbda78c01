#include "files/error_reasons.h"

#include <array>
#include <cerrno>
#include <utility>

#include "base/posix_io.h"
#include "files/messages.h"

namespace morvik::files {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 10> kReasons = {{
    {ENOENT, kReasonNoEntry},
    {EACCES, kReasonAccessDenied},
    {EISDIR, kReasonIsFolder},
    {ENOSPC, kReasonDiskFull},
    {EROFS, kReasonReadOnly},
    {EIO, kReasonInputOutput},
    {ENOTDIR, kReasonNotFolder},
    {EEXIST, kReasonExists},
    {ELOOP, kReasonLinkLoop},
    {ENAMETOOLONG, kReasonNameTooLong},
}};

}  // namespace

std::optional<std::string_view> ReasonText(int error_number) {
    for (const auto& [number, text] : kReasons) {
        if (number == error_number) {
            return text;
        }
    }
    return std::nullopt;
}

std::string ReasonForNotice(std::string_view reason) {
    // The reasons reach the notices as the system's texts (the core's errors carry no errno
    // value); those of the table are told in the program's own words.
    for (const auto& [number, text] : kReasons) {
        if (reason == base::ErrnoText(number)) {
            return std::string(text);
        }
    }
    return std::string(reason);
}

}  // namespace morvik::files
