#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvik::files {

// An encrypted file starts with a 256-byte header:
//   0         13 bytes   the signature text transformed with itself (same in every file)
//   13        m bytes    the key-dependent part of the check string
//   13 + m    1 byte     zero: end of the check string
//   14 + m    ...        filler, never read by readers
//   255 - n   1 byte     zero: start of the name field
//   256 - n   n bytes    the stored file name, transformed with the code
// followed by the data in transformed blocks (see BlockSchedule). There is no trailer.
inline constexpr std::size_t kHeaderSize = 256;
using Header = std::array<std::uint8_t, kHeaderSize>;

// Why a name cannot be stored with a code.
enum class StoredNameProblem {
    kNone,
    // n + m > 242: the name field would reach into the check string.
    kTooLong,
    // A transformed name byte is zero: the reader's backward scan would stop there.
    kZeroByte,
};

StoredNameProblem CheckStoredName(std::string_view code, std::string_view name);

// The header of a file encrypted with code that stores name. The filler is zero. The name
// must pass CheckStoredName; otherwise std::invalid_argument is thrown.
Header BuildHeader(std::string_view code, std::string_view name);

// Whether a header read from a file (header_length bytes of it were there) was written with
// a code of the same check string as code.
bool HeaderMatchesCode(const Header& header, std::size_t header_length, std::string_view code);

// The stored name, read back with code.
std::string ReadStoredName(const Header& header, std::string_view code);

}  // namespace morvik::files
