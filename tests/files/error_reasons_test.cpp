/*
 * Checks how system error numbers become reasons for a notice. ReasonText() goes straight from the
 * number, while ReasonForNotice() starts from the system's text, so the table is tested through
 * both.
 */
#include "files/error_reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/posix_io.h"
#include "files/messages.h"

namespace morvik::files {
namespace {

TEST(ErrorReasons, TheFailuresAPersonMeetsAreToldInJapanese) {
    const struct {
        int error_number;
        std::string_view text;
    } cases[] = {
        {ENOENT, kReasonNoEntry},    {EACCES, kReasonAccessDenied},
        {EISDIR, kReasonIsFolder},   {ENOSPC, kReasonDiskFull},
        {EROFS, kReasonReadOnly},    {EIO, kReasonInputOutput},
        {ENOTDIR, kReasonNotFolder}, {EEXIST, kReasonExists},
        {ELOOP, kReasonLinkLoop},    {ENAMETOOLONG, kReasonNameTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error_number);
        EXPECT_EQ(ReasonText(c.error_number), c.text);
        EXPECT_EQ(ReasonForNotice(base::ErrnoText(c.error_number)), c.text);
        // No ASCII letter of the system's text is left.
        for (const char byte : c.text) {
            // Bytes of Japanese characters in UTF-8 lie above the ASCII range, so this scan finds
            // real Latin letters and no false ones.
            EXPECT_FALSE((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'));
        }
    }
}

TEST(ErrorReasons, OtherReasonsStayAsTheyAre) {
    // EFBIG has no translation: the lookup gives no value, and the notice keeps the system's text
    // unchanged, as it does for free text and an empty reason.
    EXPECT_EQ(ReasonText(EFBIG), std::nullopt);
    EXPECT_EQ(ReasonForNotice(base::ErrnoText(EFBIG)), base::ErrnoText(EFBIG));
    EXPECT_EQ(ReasonForNotice("cannot read the archive"), "cannot read the archive");
    EXPECT_EQ(ReasonForNotice(""), "");
}

}  // namespace
}  // namespace morvik::files
