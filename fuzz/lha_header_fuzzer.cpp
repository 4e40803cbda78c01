// The LHA member header parser over arbitrary bytes, and the level-2 header writer with an
// arbitrary name read back by the parser.
//
// The parser promises to read nothing outside the bytes it is given (the input is copied into
// a buffer of exactly its size, so AddressSanitizer sees any read past it), to accept a header
// only when it lies wholly inside those bytes, to judge a header by its own bytes alone (what
// follows it changes nothing, and a header cut short is truncated, never something else), and
// to ask for more bytes only while fewer than kMaxHeaderBytes were given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive_walk.h"
#include "archiver/lha_header.h"
#include "archiver/lha_header_writer.h"
#include "fuzz_support.h"

namespace {

namespace archiver = morvik::archiver;
using morvik::fuzz::Promise;

bool SameHeader(const archiver::MemberHeader& a, const archiver::MemberHeader& b) {
    return a.level == b.level && a.method == b.method && a.header_size == b.header_size &&
           a.packed_size == b.packed_size && a.original_size == b.original_size &&
           a.file_crc == b.file_crc && a.os_id == b.os_id && a.name == b.name &&
           a.directory == b.directory && a.code_page == b.code_page && a.unix_mode == b.unix_mode &&
           a.dos_attribute == b.dos_attribute;
}

archiver::HeaderParse ParseCopy(std::span<const std::uint8_t> bytes) {
    const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    return archiver::ParseMemberHeader(exact);
}

void CheckParser(std::span<const std::uint8_t> bytes) {
    const archiver::HeaderParse parse = ParseCopy(bytes);
    switch (parse.status) {
        case archiver::HeaderStatus::kEndOfArchive:
            Promise(bytes.empty() || bytes[0] == 0, "only nothing or a 0x00 byte ends an archive");
            return;
        case archiver::HeaderStatus::kTruncated:
            Promise(bytes.size() < archiver::kMaxHeaderBytes,
                    "more bytes are asked for only below the header limit");
            Promise(!parse.error.empty(), "a truncated header says so");
            return;
        case archiver::HeaderStatus::kCorrupt:
            Promise(!parse.error.empty(), "a corrupt header says why");
            return;
        case archiver::HeaderStatus::kOk:
            break;
    }
    const archiver::MemberHeader& h = parse.header;
    Promise(h.level >= 0 && h.level <= 3, "the level is one of 0 to 3");
    Promise(h.method.size() == 5 && h.method.front() == '-' && h.method.back() == '-',
            "the method ID has five characters between dashes");
    Promise(h.header_size >= 22 && h.header_size <= bytes.size(),
            "an accepted header lies inside the bytes given",
            std::to_string(h.header_size) + " of " + std::to_string(bytes.size()));
    Promise(h.member_size() >= h.header_size, "a member's size does not wrap around");

    // The same header alone, and cut one byte short.
    const auto own = bytes.first(static_cast<std::size_t>(h.header_size));
    const archiver::HeaderParse alone = ParseCopy(own);
    Promise(alone.status == archiver::HeaderStatus::kOk && SameHeader(alone.header, h),
            "a header is judged by its own bytes, not by what follows it");
    const archiver::HeaderParse cut = ParseCopy(own.first(own.size() - 1));
    Promise(cut.status == archiver::HeaderStatus::kTruncated,
            "a header cut short is truncated, not accepted or corrupt");
}

void CheckWriter(std::span<const std::uint8_t> name, std::uint32_t sizes) {
    // The names written are file names, which hold no NUL; a reader ends a name there.
    if (name.empty() || name.size() > archiver::kMaxNameBytes ||
        std::find(name.begin(), name.end(), std::uint8_t{0}) != name.end()) {
        return;
    }
    archiver::NewMember member;
    member.name = name;
    member.method = (sizes & 1) != 0 ? "-lh5-" : "-lh0-";
    member.packed_size = sizes;
    member.original_size = ~sizes;
    member.mtime = sizes * 2654435761u;
    member.file_crc = static_cast<std::uint16_t>(sizes >> 7);
    const std::vector<std::uint8_t> written = archiver::BuildLevel2Header(member);
    Promise((written.size() & 0xFF) != 0, "a written header never starts with the end marker");
    const archiver::HeaderParse parse = archiver::ParseMemberHeader(written);
    Promise(parse.status == archiver::HeaderStatus::kOk, "a written header reads back",
            parse.error);
    const archiver::MemberHeader& h = parse.header;
    Promise(h.level == 2 && h.method == member.method && h.header_size == written.size() &&
                h.packed_size == member.packed_size && h.original_size == member.original_size &&
                h.file_crc == member.file_crc && h.directory.empty() &&
                std::equal(h.name.begin(), h.name.end(), name.begin(), name.end()),
            "a written header reads back as written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    CheckParser(bytes);
    // The same with the header's own check made right, to get past it to the fields.
    std::string fixed(reinterpret_cast<const char*>(data), size);
    morvik::fuzz::FixHeaderChecks(fixed);
    CheckParser({reinterpret_cast<const std::uint8_t*>(fixed.data()), fixed.size()});
    std::uint32_t sizes = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 4); ++i) {
        sizes = (sizes << 8) | data[i];
    }
    CheckWriter(bytes.subspan(std::min<std::size_t>(size, 4)), sizes);
    return 0;
}
