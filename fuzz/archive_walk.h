#pragma once

// The archive targets' independent look at an archive file: its members as the header
// scanner walks them, and where the walk stopped.

#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archiver/archive_scanner.h"
#include "archiver/crc16.h"
#include "base/little_endian.h"
#include "base/posix_io.h"
#include "fuzz_support.h"

namespace morvik::fuzz {

struct Walk {
    std::vector<archiver::ScannedMember> members;
    archiver::ScanStatus end = archiver::ScanStatus::kEnd;  // kEnd, or kError
    std::uint64_t end_offset = 0;                           // just past the last member
};

inline Walk WalkArchive(const std::string& path) {
    Walk walk;
    const base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    Promise(fd.valid(), "the archive can be opened");
    const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(path));
    archiver::ArchiveScanner scanner(fd.get(), size);
    archiver::ScannedMember m;
    for (;;) {
        walk.end = scanner.Next(m);
        if (walk.end != archiver::ScanStatus::kMember) {
            return walk;
        }
        walk.end_offset = m.offset + m.header.member_size();
        walk.members.push_back(m);
    }
}

// Where a reader that skips the program in front of a self-extracting archive finds the
// first member: the first offset, within the first 64 KiB, that holds a method ID of LHA
// ("-lh?-"), LArc ("-lz4-", "-lz5-", "-lzs-") or PMarc (but not "-pms-"); the size of the
// archive when there is none.
inline std::size_t FirstHeaderAfterProgram(std::string_view archive) {
    constexpr std::size_t kMaxProgram = 65536;  // bytes
    for (std::size_t i = 0; i + 12 < archive.size() && i < kMaxProgram; ++i) {
        const std::string_view id = archive.substr(i + 2, 5);
        if (id[0] != '-' || id[4] != '-') {
            continue;
        }
        if (id.substr(1, 2) == "lh" ||
            (id.substr(1, 2) == "lz" && (id[3] == '4' || id[3] == '5' || id[3] == 's')) ||
            (id.substr(1, 2) == "pm" && id[3] != 's')) {
            return i;
        }
    }
    return archive.size();
}

// The members of an archive held in memory, walked header by header from `from`: each header
// as the parser reads it, then its data skipped, until the end marker, the end of the bytes or
// a header that cannot be read (then end is kError).
inline Walk WalkBytes(std::string_view archive, std::size_t from) {
    Walk walk;
    std::uint64_t at = from;
    while (at < archive.size()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(archive.data()) + at;
        const std::size_t left = archive.size() - static_cast<std::size_t>(at);
        archiver::HeaderParse parse = archiver::ParseMemberHeader(
            {bytes, std::min<std::size_t>(left, archiver::kMaxHeaderBytes)});
        if (parse.status == archiver::HeaderStatus::kEndOfArchive) {
            return walk;
        }
        if (parse.status != archiver::HeaderStatus::kOk || parse.header.member_size() > left) {
            walk.end = archiver::ScanStatus::kError;
            return walk;
        }
        archiver::ScannedMember m;
        m.offset = at;
        m.header = std::move(parse.header);
        at += m.header.member_size();
        walk.end_offset = at;
        walk.members.push_back(std::move(m));
    }
    return walk;
}

// Makes every member header's own check right: the level-0/1 checksum and the header CRC of
// extended header 0x00 (levels 1 and 2). A mutated header almost never passes its check, so
// without this the fuzzer would rarely get past the headers to the names, sizes and data.
// Stops at the end marker, at level 3 or at anything that does not fit.
inline void FixHeaderChecks(std::string& archive) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(archive.data());
    std::uint64_t at = 0;
    while (at + 22 <= archive.size() && bytes[at] != 0) {
        const std::span<std::uint8_t> b(bytes + at, archive.size() - at);
        const int level = b[20];
        std::size_t chain_at = 0;    // first extended header
        std::size_t chain_size = 0;  // its size
        std::size_t limit = b.size();
        std::uint64_t member = 0;
        if (level == 0 || level == 1) {
            const std::size_t h = b[0];
            if (h + 2 > b.size()) {
                return;
            }
            unsigned sum = 0;
            for (std::size_t i = 2; i < h + 2; ++i) {
                sum += b[i];
            }
            b[1] = static_cast<std::uint8_t>(sum);
            member = h + 2 + std::uint64_t{base::LoadLe32(b, 7)};
            if (level == 0) {
                at += member;
                continue;
            }
            chain_at = h + 2;
            chain_size = base::LoadLe16(b, h);
        } else if (level == 2) {
            limit = base::LoadLe16(b, 0);
            if (limit < 26 || limit > b.size()) {
                return;
            }
            member = limit + std::uint64_t{base::LoadLe32(b, 7)};
            chain_at = 26;
            chain_size = base::LoadLe16(b, 24);
        } else {
            return;
        }
        std::optional<std::size_t> crc_at;
        std::size_t pos = chain_at;
        for (std::size_t n = chain_size; n != 0;) {
            if (n < 3 || n > limit - pos) {
                return;
            }
            if (b[pos] == 0 && n >= 5 && !crc_at) {
                crc_at = pos + 1;
            }
            pos += n;
            n = base::LoadLe16(b, pos - 2);
        }
        if (crc_at) {
            const std::size_t end = level == 2 ? limit : pos;
            b[*crc_at] = b[*crc_at + 1] = 0;
            const std::uint16_t crc = archiver::Crc16(b.first(end));
            base::StoreLe16(b, *crc_at, crc);
        }
        at += member;
    }
}

}  // namespace morvik::fuzz
