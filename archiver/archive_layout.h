#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace morvik::archiver {

// What adding a file needs to know of an existing archive: where a new member goes, what
// lies after that point, and which members a file of the same name would replace.
struct ArchiveLayout {
    std::uint64_t append_at = 0;       // end of the last member: the end marker, or the file's end
    std::uint64_t last_member_at = 0;  // where the last member starts, when there is one
    std::vector<std::uint8_t> last_header;  // that member's header bytes
    std::uint64_t file_size = 0;            // bytes after append_at are the end marker and any junk
    std::size_t members = 0;
    // Bare names of the members that a file of that name replaces (MemberHasName), as bytes.
    std::unordered_set<std::string> replaceable_names;

    bool HasMemberNamed(std::span<const std::uint8_t> name) const {
        return replaceable_names.count(std::string(name.begin(), name.end())) != 0;
    }
};

// Reads the layout of the archive in the open file fd of file_size bytes, header by header
// (never the data). An empty file, or one holding just the end marker, is an archive without
// members. Throws ArchiveError (kBadArchive, the reason prefixed with path) when the file is
// not an LHA archive or is damaged.
ArchiveLayout ReadArchiveLayout(int fd, std::uint64_t file_size, const std::string& path);

}  // namespace morvik::archiver
