#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace morvik::archiver {

// OS ID written by MacLHA.
inline constexpr std::uint8_t kOsMacOs = 'm';

// MacLHA may put a 128-byte MacBinary header, and the resource fork, around a file's data.
// Nothing else says so, and MacBinary has no magic number, so a header counts only when every
// field MacLHA leaves empty is zero and the rest agrees with the member: its name, a length that
// rounds up to the member's, a modification time within a time zone of the member's. A
// MacBinary file archived on purpose would carry its own name (usually with ".bin") and is kept
// whole. What lhasa strips, and only that, is stripped.
//
// Gives the length of the fork that follows the header and is the file's content (the data
// fork, or the resource fork of a file that has no data fork), or nothing when `header` is not
// such a header. `name` is the member's bare name as stored, `length` its declared original
// size, `mtime` its modification time (Unix seconds, as the archive's header gives it).
std::optional<std::uint64_t> MacLhaContentLength(std::span<const std::uint8_t> header,
                                                 std::span<const std::uint8_t> name,
                                                 std::uint64_t length, std::int64_t mtime);

inline constexpr std::size_t kMacBinaryHeaderBytes = 128;

// Sits between a member's decoded bytes and its file. For a member of MacLHA it holds back the
// first 128 bytes, and once they are a MacBinary header MacLHA added, passes on only the
// content behind it; any other member passes through untouched. The caller keeps checking the
// member's length and CRC over every decoded byte, as the archive declares them.
class MacBinaryUnwrapper {
  public:
    // Takes the bytes to keep; gives 0, or an errno value that Write and End hand back.
    using Output = std::function<int(const std::uint8_t* data, std::size_t n)>;

    // `maybe_wrapped` is false for members of other systems; the rest as for
    // MacLhaContentLength.
    MacBinaryUnwrapper(bool maybe_wrapped, std::span<const std::uint8_t> name, std::uint64_t length,
                       std::int64_t mtime, Output output);

    int Write(const std::uint8_t* data, std::size_t n);
    // After the last Write: passes on what is still held back (a member that ended early).
    int End();

  private:
    int Pass(const std::uint8_t* data, std::size_t n);

    enum class State { kHolding, kUnwrapping, kPassing };
    State state_;
    std::vector<std::uint8_t> name_;
    std::uint64_t length_;
    std::int64_t mtime_;
    Output output_;
    std::vector<std::uint8_t> held_;
    std::uint64_t keep_ = 0;  // content bytes still to pass on while unwrapping
};

}  // namespace morvik::archiver
