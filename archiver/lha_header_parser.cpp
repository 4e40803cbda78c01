#include <algorithm>
#include <optional>

#include "archiver/crc16.h"
#include "archiver/lha_header.h"
#include "base/little_endian.h"

namespace morvik::archiver {

namespace {

// Fixed parts of the base headers (bytes).
constexpr std::size_t kLevel0Fixed = 22;  // up to the name, which follows at offset 22
constexpr std::size_t kLevel1Fixed = 27;  // 22 + CRC (2) + OS ID (1) + first size (2), plus name
constexpr std::size_t kLevel2Base = 26;   // up to the first extended header
constexpr std::size_t kLevel3Base = 32;
constexpr std::size_t kLevelOffset = 20;

// A size beyond this cannot be a real member (bytes); it would only risk overflow.
constexpr std::uint64_t kMaxMemberBytes = std::uint64_t{1} << 50;

HeaderParse Corrupt(std::string why) {
    HeaderParse r;
    r.status = HeaderStatus::kCorrupt;
    r.error = std::move(why);
    return r;
}

HeaderParse Truncated() {
    HeaderParse r;
    r.status = HeaderStatus::kTruncated;
    r.error = "the archive ends inside a member header";
    return r;
}

// Where the header CRC field sits, once the chain has been read.
struct ChainResult {
    bool ok = false;
    bool truncated = false;
    std::string error;
    std::size_t end = 0;                  // offset just past the last extended header
    std::optional<std::size_t> crc_at;    // offset of the two CRC bytes of type 0x00
    std::optional<std::uint64_t> packed;  // from type 0x42
    std::optional<std::uint64_t> original;
};

// Reads the chain of extended headers that starts at `at` with length `size`. `width` is
// the size field's width (2, or 4 at level 3); nothing at or past `limit` is read. A chain
// that crosses a final limit is corrupt; one that crosses the end of the bytes given, below
// kMaxHeaderBytes, is only truncated. Each extended header is at least width + 1 bytes long,
// so the walk always moves forward.
ChainResult ReadChain(std::span<const std::uint8_t> b, std::size_t at, std::uint64_t size,
                      std::size_t width, std::size_t limit, bool limit_is_final, MemberHeader& h) {
    ChainResult r;
    while (size != 0) {
        if (size < width + 1) {
            r.error = "an extended header is shorter than its own fields";
            return r;
        }
        if (size > limit || at > limit - size) {
            if (limit_is_final || limit >= kMaxHeaderBytes) {
                r.error = "an extended header runs past the end of the header";
            } else {
                r.truncated = true;
            }
            return r;
        }
        const auto n = static_cast<std::size_t>(size);
        const std::uint8_t type = b[at];
        const auto data = b.subspan(at + 1, n - 1 - width);
        switch (type) {
            case 0x00:
                if (data.size() >= 2 && !r.crc_at) {
                    r.crc_at = at + 1;
                }
                break;
            case 0x01:
                h.name.assign(data.begin(), data.end());
                h.name_is_dos_path = false;
                break;
            case 0x02:
                h.directory.assign(data.begin(), data.end());
                break;
            case 0x40:
                if (data.size() >= 2) {
                    h.dos_attribute = static_cast<std::uint8_t>(base::LoadLe16(data, 0));
                }
                break;
            case 0x42:
                if (data.size() >= 16) {
                    r.packed = base::LoadLe64(data, 0);
                    r.original = base::LoadLe64(data, 8);
                }
                break;
            case 0x46:
                if (data.size() >= 4) {
                    h.code_page = base::LoadLe32(data, 0);
                }
                break;
            case 0x50:
                if (data.size() >= 2) {
                    h.unix_mode = base::LoadLe16(data, 0);
                }
                break;
            default:
                break;  // other types carry nothing an extractor or an appender needs
        }
        const std::size_t next_at = at + n - width;
        size = width == 2 ? base::LoadLe16(b, next_at) : base::LoadLe32(b, next_at);
        at += n;
    }
    r.ok = true;
    r.end = at;
    return r;
}

// The header CRC is taken over the whole header with its own two bytes counted as zero.
bool HeaderCrcMatches(std::span<const std::uint8_t> header, std::size_t crc_at) {
    static constexpr std::uint8_t kZero[2] = {0, 0};
    std::uint16_t crc = Crc16(header.first(crc_at));
    crc = Crc16(kZero, crc);
    crc = Crc16(header.subspan(crc_at + 2), crc);
    return crc == base::LoadLe16(header, crc_at);
}

bool ChecksumMatches(std::span<const std::uint8_t> b, std::size_t h) {
    unsigned sum = 0;
    for (std::size_t i = 2; i < h + 2; ++i) {
        sum += b[i];
    }
    return (sum & 0xFF) == b[1];
}

// Levels 0 and 1 start alike: byte 0 is the base header's length less 2, byte 21 the name's
// length, and byte 1 a checksum over the base header. Gives the failure, if any.
std::optional<HeaderParse> CheckBaseHeader(std::span<const std::uint8_t> b, std::size_t fixed) {
    const std::size_t h = b[0];
    if (h + 2 > b.size()) {
        return Truncated();
    }
    if (h + 2 < fixed + b[21]) {
        return Corrupt("the name runs past the end of the header");
    }
    if (!ChecksumMatches(b, h)) {
        return Corrupt("the header checksum does not match");
    }
    return std::nullopt;
}

HeaderParse ParseLevel0(std::span<const std::uint8_t> b) {
    if (auto failure = CheckBaseHeader(b, kLevel0Fixed)) {
        return *failure;
    }
    const std::size_t total = std::size_t{b[0]} + 2;
    const std::size_t n = b[21];
    HeaderParse r;
    MemberHeader& m = r.header;
    m.name.assign(b.begin() + kLevel0Fixed, b.begin() + kLevel0Fixed + n);
    m.name_is_dos_path = true;
    const std::size_t after_name = kLevel0Fixed + n;
    if (total >= after_name + 2) {
        m.file_crc = base::LoadLe16(b, after_name);
    }
    // LHa for Unix's extended area: 'U', 0x00, mtime (4), mode (2), uid (2), gid (2).
    const std::size_t ext = after_name + 2;
    if (total >= ext + 12 && b[ext] == 'U') {
        m.unix_mode = base::LoadLe16(b, ext + 6);
    }
    m.dos_attribute = b[19];
    m.header_size = total;
    m.packed_size = base::LoadLe32(b, 7);
    r.status = HeaderStatus::kOk;
    return r;
}

HeaderParse ParseLevel1(std::span<const std::uint8_t> b) {
    if (auto failure = CheckBaseHeader(b, kLevel1Fixed)) {
        return *failure;
    }
    const std::size_t base = std::size_t{b[0]} + 2;
    const std::size_t n = b[21];
    HeaderParse r;
    MemberHeader& m = r.header;
    m.name.assign(b.begin() + kLevel0Fixed, b.begin() + kLevel0Fixed + n);
    m.name_is_dos_path = true;
    m.file_crc = base::LoadLe16(b, kLevel0Fixed + n);
    m.os_id = b[kLevel0Fixed + n + 2];
    m.dos_attribute = b[19];
    const std::size_t limit = std::min(b.size(), kMaxHeaderBytes);
    const ChainResult chain = ReadChain(b, base, base::LoadLe16(b, base - 2), 2, limit, false, m);
    if (chain.truncated) {
        return Truncated();
    }
    if (!chain.ok) {
        return Corrupt(chain.error);
    }
    // At level 1 the size field at offset 7 counts the extended headers as well as the data.
    const std::uint64_t skip = base::LoadLe32(b, 7);
    const std::size_t extended = chain.end - base;
    if (extended > skip) {
        return Corrupt("the extended headers are larger than the whole member");
    }
    if (chain.crc_at && !HeaderCrcMatches(b.first(chain.end), *chain.crc_at)) {
        return Corrupt("the header CRC does not match");
    }
    m.header_size = chain.end;
    m.packed_size = skip - extended;
    r.status = HeaderStatus::kOk;
    return r;
}

HeaderParse ParseLevel2Or3(std::span<const std::uint8_t> b, int level) {
    std::size_t total = 0;
    std::size_t base = 0;
    std::size_t width = 0;
    std::uint64_t first = 0;
    if (level == 2) {
        total = base::LoadLe16(b, 0);
        base = kLevel2Base;
        width = 2;
        if (total < base) {
            return Corrupt("the header size is smaller than the header's fixed fields");
        }
        if (total > b.size()) {
            return Truncated();
        }
        first = base::LoadLe16(b, 24);
    } else {
        base = kLevel3Base;
        width = 4;
        if (base::LoadLe16(b, 0) != 4) {
            return Corrupt("a level-3 header must start with word size 4");
        }
        if (b.size() < base) {
            return Truncated();
        }
        const std::uint32_t size = base::LoadLe32(b, 24);
        if (size < base || size > kMaxHeaderBytes) {
            return Corrupt("the header size is out of range");
        }
        total = size;
        if (total > b.size()) {
            return Truncated();
        }
        first = base::LoadLe32(b, 28);
    }
    HeaderParse r;
    MemberHeader& m = r.header;
    m.file_crc = base::LoadLe16(b, 21);
    m.os_id = b[23];
    // The chain must fit inside the declared size; bytes after it (padding) are allowed.
    const ChainResult chain = ReadChain(b, base, first, width, total, true, m);
    if (!chain.ok) {
        return Corrupt(chain.error);
    }
    if (chain.crc_at && !HeaderCrcMatches(b.first(total), *chain.crc_at)) {
        return Corrupt("the header CRC does not match");
    }
    m.header_size = total;
    m.packed_size = chain.packed.value_or(base::LoadLe32(b, 7));
    m.original_size = chain.original.value_or(base::LoadLe32(b, 11));
    r.status = HeaderStatus::kOk;
    return r;
}

}  // namespace

HeaderParse ParseMemberHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes[0] == 0x00) {
        HeaderParse r;
        r.status = HeaderStatus::kEndOfArchive;
        return r;
    }
    if (bytes.size() < kLevelOffset + 2) {
        return Truncated();
    }
    if (bytes[2] != '-' || bytes[6] != '-') {
        return Corrupt("no LHA member header here (no method ID)");
    }
    const int level = bytes[kLevelOffset];
    HeaderParse r;
    switch (level) {
        case 0:
            r = ParseLevel0(bytes);
            break;
        case 1:
            r = ParseLevel1(bytes);
            break;
        case 2:
        case 3:
            r = ParseLevel2Or3(bytes, level);
            break;
        default:
            return Corrupt("unknown header level " + std::to_string(level));
    }
    if (r.status != HeaderStatus::kOk) {
        return r;
    }
    MemberHeader& m = r.header;
    m.level = level;
    // Amiga and MorphOS tools store "name NUL comment"; the comment is no part of the name.
    m.name.erase(std::find(m.name.begin(), m.name.end(), std::uint8_t{0}), m.name.end());
    m.method.assign(bytes.begin() + 2, bytes.begin() + 7);
    if (level < 2) {
        m.original_size = base::LoadLe32(bytes, 11);
    }
    if (m.packed_size > kMaxMemberBytes || m.original_size > kMaxMemberBytes) {
        return Corrupt("the member's size is absurd");
    }
    return r;
}

}  // namespace morvik::archiver
