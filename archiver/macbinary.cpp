/*
 * Recognises a 128-byte MacBinary header at the start of a member's decoded bytes and forwards one
 * fork from behind it. Write gathers bytes in held_ until there are 128, asks MacLhaContentLength
 * once, and the answer fixes state_ for the rest of the member. From then on Pass either counts
 * keep_ down or forwards everything. End has to follow the last Write, or a member that stops
 * within its first 128 bytes would lose them.
 */
#include "archiver/macbinary.h"

#include <algorithm>

namespace morvik::archiver {

namespace {

// MacBinary header fields (offsets in the 128 bytes; integers are big-endian).
constexpr std::size_t kVersion = 0x00;  // the old version number: always 0
constexpr std::size_t kNameLength = 0x01;
constexpr std::size_t kName = 0x02;
constexpr std::size_t kNameField = 63;
constexpr std::size_t kZeroFill1 = 0x4A;  // must be 0 for compatibility
constexpr std::size_t kZeroFill2 = 0x52;
constexpr std::size_t kDataForkLength = 0x53;
constexpr std::size_t kResourceForkLength = 0x57;
constexpr std::size_t kModified = 0x5F;
// From the Finder comment length to the end: MacBinary II fields, which MacLHA leaves zero.
constexpr std::size_t kUnusedByMacLha = 0x63;

// Mac OS counts seconds from 1904-01-01, in local time.
constexpr std::int64_t kMacEpochToUnix = 2082844800;
// The widest time zone offset there is (UTC+14).
constexpr std::int64_t kMostZoneOffset = 14 * 60 * 60;

// Each byte is widened before its shift, since a promoted int would take a high first byte into
// its sign bit. The caller guarantees four bytes from `at`.
std::uint32_t LoadBe32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

// True for an empty span, which a name filling all 63 bytes relies on.
bool AllZero(std::span<const std::uint8_t> b) {
    return std::all_of(b.begin(), b.end(), [](std::uint8_t x) { return x == 0; });
}

}  // namespace

std::optional<std::uint64_t> MacLhaContentLength(std::span<const std::uint8_t> header,
                                                 std::span<const std::uint8_t> name,
                                                 std::uint64_t length, std::int64_t mtime) {
    // Comes first because the reads below index the header unchecked.
    if (header.size() < kMacBinaryHeaderBytes) {
        return std::nullopt;
    }
    if (header[kVersion] != 0 || header[kZeroFill1] != 0 || header[kZeroFill2] != 0 ||
        !AllZero(header.subspan(kUnusedByMacLha, kMacBinaryHeaderBytes - kUnusedByMacLha))) {
        return std::nullopt;
    }
    const std::size_t name_length = header[kNameLength];
    // The bound of 63 keeps the last subtraction from wrapping, and equal lengths keep std::equal
    // inside the field. For a 5-byte name, the 58 bytes from 0x07 must be zero.
    if (name_length == 0 || name_length > kNameField || name_length != name.size() ||
        !std::equal(name.begin(), name.end(), header.begin() + kName) ||
        !AllZero(header.subspan(kName + name_length, kNameField - name_length))) {
        return std::nullopt;
    }
    // The header and both forks, padded to 128 bytes: the member's whole length.
    const std::uint64_t data_fork = LoadBe32(header, kDataForkLength);
    const std::uint64_t resource_fork = LoadBe32(header, kResourceForkLength);
    const std::uint64_t wrapped = kMacBinaryHeaderBytes + data_fork + resource_fork;
    // The forks are summed before rounding: 10 and 10 bytes give 148, then 256, where padding each
    // alone would give 384.
    if (((wrapped + 127) & ~std::uint64_t{127}) != length) {
        return std::nullopt;
    }
    const std::int64_t modified = LoadBe32(header, kModified);
    if (modified < kMacEpochToUnix) {
        return std::nullopt;
    }
    // Signed, as local time may lie behind UTC; nine hours ahead gives 32400, within the 50400
    // allowed.
    const std::int64_t apart = modified - kMacEpochToUnix - mtime;
    if (apart > kMostZoneOffset || apart < -kMostZoneOffset) {
        return std::nullopt;
    }
    // Two empty forks give 0, not nullopt, so the member unwraps to nothing.
    return data_fork > 0 ? data_fork : resource_fork;
}

// The name is copied because the check happens in a later Write.
MacBinaryUnwrapper::MacBinaryUnwrapper(bool maybe_wrapped, std::span<const std::uint8_t> name,
                                       std::uint64_t length, std::int64_t mtime, Output output)
    : state_(maybe_wrapped && length >= kMacBinaryHeaderBytes ? State::kHolding : State::kPassing),
      name_(name.begin(), name.end()),
      length_(length),
      mtime_(mtime),
      output_(std::move(output)) {}

int MacBinaryUnwrapper::Write(const std::uint8_t* data, std::size_t n) {
    if (state_ == State::kHolding) {
        // After 100 held bytes, a write of 100 gives 28 here and leaves 72 for Pass.
        const std::size_t take = std::min(n, kMacBinaryHeaderBytes - held_.size());
        held_.insert(held_.end(), data, data + take);
        data += take;
        n -= take;
        if (held_.size() < kMacBinaryHeaderBytes) {
            return 0;
        }
        if (const auto keep = MacLhaContentLength(held_, name_, length_, mtime_)) {
            state_ = State::kUnwrapping;
            keep_ = *keep;
        } else {
            // Set before the output call, so that after an error End does not send the held bytes
            // again.
            state_ = State::kPassing;
            if (const int e = output_(held_.data(), held_.size()); e != 0) {
                return e;
            }
        }
        held_.clear();
    }
    return Pass(data, n);
}

int MacBinaryUnwrapper::Pass(const std::uint8_t* data, std::size_t n) {
    if (state_ == State::kUnwrapping) {
        // The padding and the other fork after the content are dropped.
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, keep_));
        keep_ -= n;
    }
    // Once keep_ reaches 0, further writes succeed without calling output_.
    return n == 0 ? 0 : output_(data, n);
}

int MacBinaryUnwrapper::End() {
    if (state_ != State::kHolding || held_.empty()) {
        return 0;
    }
    state_ = State::kPassing;
    const int e = output_(held_.data(), held_.size());
    held_.clear();
    return e;
}

}  // namespace morvik::archiver
