#include "archiver/lha_header_writer.h"

#include <stdexcept>

#include "archiver/crc16.h"
#include "archiver/lha_header.h"
#include "archiver/text_encoding.h"
#include "base/little_endian.h"

namespace morvik::archiver {

namespace {

constexpr std::size_t kBaseSize = 26;        // level-2 fields up to the first extended header
constexpr std::size_t kCrcExtSize = 5;       // type, CRC (2), next size (2)
constexpr std::size_t kNameExtFixed = 3;     // type, next size (2); the name follows the type
constexpr std::size_t kCodePageExtSize = 7;  // type, code page (4), next size (2)
constexpr std::size_t kAttrExtSize = 5;      // type, MS-DOS attribute (2), next size (2)
constexpr std::uint32_t kCodePageUtf8 = 65001;
constexpr std::uint8_t kReserved = 0x20;  // byte 19; bsdtar rejects any other value
constexpr std::uint16_t kAttrNormalFile = 0x20;

class ExtChain {
  public:
    explicit ExtChain(std::vector<std::uint8_t>& out) : out_(out) {}

    // Appends one extended header of the given type; its size goes into the previous one's
    // trailing size field (the base header's first-size field for the first).
    void Add(std::uint8_t type, std::span<const std::uint8_t> data) {
        const std::size_t size = 1 + data.size() + 2;
        base::StoreLe16(out_, size_field_, static_cast<std::uint16_t>(size));
        out_.push_back(type);
        out_.insert(out_.end(), data.begin(), data.end());
        size_field_ = out_.size();
        out_.push_back(0);
        out_.push_back(0);
    }

  private:
    std::vector<std::uint8_t>& out_;
    std::size_t size_field_ = 24;
};

}  // namespace

std::vector<std::uint8_t> BuildLevel2Header(const NewMember& member) {
    if (member.name.empty() || member.name.size() > kMaxNameBytes) {
        throw std::invalid_argument("member name is empty or too long");
    }
    if (member.method.size() != 5) {
        throw std::invalid_argument("method ID must have five characters");
    }
    // The name goes in as the file system's UTF-8 bytes, never converted to Shift-JIS (CP932),
    // though Japanese Windows tools write that: the readers on this platform take UTF-8 and
    // fail on CP932. bsdtar (libarchive, and with it the desktop's archive managers) and 7z list
    // and extract UTF-8 names right and lhasa extracts them right; bsdtar refuses to extract CP932
    // names (unless told hdrcharset=CP932) and 7z shows them garbled. 0x46 = 65001 says which it
    // is, for the readers that look.
    const bool utf8_name = !IsAscii(member.name) && IsValidUtf8(member.name);
    std::size_t total = kBaseSize + kCrcExtSize + kNameExtFixed + member.name.size() +
                        (utf8_name ? kCodePageExtSize : 0);
    // A header whose size has 0x00 as its low byte would start with the end marker.
    const bool grow = (total & 0xFF) == 0;
    if (grow) {
        total += kAttrExtSize;
    }

    std::vector<std::uint8_t> h(kBaseSize, 0);
    h.reserve(total);
    base::StoreLe16(h, 0, static_cast<std::uint16_t>(total));
    for (std::size_t i = 0; i < 5; ++i) {
        h[2 + i] = static_cast<std::uint8_t>(member.method[i]);
    }
    base::StoreLe32(h, 7, member.packed_size);
    base::StoreLe32(h, 11, member.original_size);
    base::StoreLe32(h, 15, member.mtime);
    h[19] = kReserved;
    h[20] = 2;
    base::StoreLe16(h, 21, member.file_crc);
    h[23] = kOsMsDos;

    ExtChain chain(h);
    static constexpr std::uint8_t kCrcPlaceholder[2] = {0, 0};
    chain.Add(0x00, kCrcPlaceholder);
    const std::size_t crc_at = kBaseSize + 1;
    chain.Add(0x01, member.name);
    if (utf8_name) {
        std::uint8_t cp[4];
        base::StoreLe32(cp, 0, kCodePageUtf8);
        chain.Add(0x46, cp);
    }
    if (grow) {
        std::uint8_t attr[2];
        base::StoreLe16(attr, 0, kAttrNormalFile);
        chain.Add(0x40, attr);
    }
    base::StoreLe16(h, crc_at, Crc16(h));
    return h;
}

}  // namespace morvik::archiver
