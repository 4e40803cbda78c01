/*
 * Fills the header from both ends: the check string runs forward from byte 0, the name field ends
 * at the last byte. BuildHeader runs CheckStoredName first, so the two cannot overlap.
 * ReadStoredName does not test the code; that is left to HeaderMatchesCode.
 */
#include "files/encrypted_header.h"

#include <algorithm>
#include <stdexcept>

#include "keys/name_field.h"

namespace morvik::files {

namespace {

// The name field may start no earlier than the check string's terminating zero.
constexpr std::size_t kMaxNamePlusKeyPart = kHeaderSize - 1 - keys::kCheckPrefixLength;  // 242

}  // namespace

StoredNameProblem CheckStoredName(std::string_view code, std::string_view name) {
    const std::size_t key_part = keys::MakeCheckString(code).size() - keys::kCheckPrefixLength;
    // With a 10-byte key part, 232 name bytes fit: the field's leading zero lands on byte 23,
    // doubling as the check string's terminator. 233 are refused.
    if (name.size() + key_part > kMaxNamePlusKeyPart) {
        return StoredNameProblem::kTooLong;
    }
    const std::string field = keys::EncodeNameField(code, name);
    // The search skips the field's first byte, the zero that marks its start.
    if (std::find(field.begin() + 1, field.end(), '\0') != field.end()) {
        return StoredNameProblem::kZeroByte;
    }
    return StoredNameProblem::kNone;
}

Header BuildHeader(std::string_view code, std::string_view name) {
    if (CheckStoredName(code, name) != StoredNameProblem::kNone) {
        throw std::invalid_argument("the file name cannot be stored with this code");
    }
    // Zeroing supplies the check string's terminator, which is not copied below.
    Header header{};
    const std::string check = keys::MakeCheckString(code);
    std::copy(check.begin(), check.end(), header.begin());
    const std::string field = keys::EncodeNameField(code, name);
    std::copy(field.begin(), field.end(), header.end() - static_cast<std::ptrdiff_t>(field.size()));
    return header;
}

bool HeaderMatchesCode(const Header& header, std::size_t header_length, std::string_view code) {
    if (header_length < kHeaderSize) {
        return false;
    }
    // Without the final zero test, a check string that merely begins the header's would match.
    const std::string check = keys::MakeCheckString(code);
    // The header's check string is NUL-terminated; it must equal ours to the last byte.
    return std::equal(check.begin(), check.end(), header.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }) &&
           header[check.size()] == 0;
}

std::string ReadStoredName(const Header& header, std::string_view code) {
    return keys::DecodeNameField(code, header);
}

}  // namespace morvik::files
