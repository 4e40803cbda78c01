/*
 * Walks an archive once through ArchiveScanner and condenses it into an ArchiveLayout. Each member
 * found overwrites the position fields, so after the loop they describe the last one, while the
 * replaceable names accumulate. Failures leave as ArchiveError through Bad, which puts the path in
 * front of the reason.
 */
#include "archiver/archive_layout.h"

#include <cerrno>

#include "archiver/archive_error.h"
#include "archiver/archive_scanner.h"
#include "base/posix_io.h"

namespace morvik::archiver {

namespace {

constexpr std::uint8_t kEndMarker = 0x00;

[[noreturn]] void Bad(const std::string& path, const std::string& why) {
    throw ArchiveError(ArchiveStatus::kBadArchive, path + ": " + why);
}

}  // namespace

ArchiveLayout ReadArchiveLayout(int fd, std::uint64_t file_size, const std::string& path) {
    ArchiveLayout layout;
    layout.file_size = file_size;
    if (file_size == 0) {
        return layout;
    }
    // The scanner reports a leading end marker as a normal end whatever follows it, so the first
    // byte is checked here, before the walk.
    std::uint8_t first = 0;
    if (base::PreadFully(fd, &first, 1, 0) != 1) {
        Bad(path, "cannot read the archive (" + base::ErrnoText(errno) + ")");
    }
    if (first == kEndMarker && file_size > 1) {
        // Just an end marker is an empty archive; anything more is not ours to extend.
        Bad(path, "this is not an LHA archive");
    }
    ArchiveScanner scanner(fd, file_size);
    ScannedMember m;
    std::uint64_t last_header_size = 0;
    for (;;) {
        const ScanStatus s = scanner.Next(m);
        if (s == ScanStatus::kEnd) {
            break;
        }
        if (s == ScanStatus::kError) {
            // Failing on the very first header means the file was never an archive; after at least
            // one good member it counts as damage.
            Bad(path, scanner.count() == 0 ? "this is not an LHA archive (" + scanner.error() + ")"
                                           : "the archive is damaged (" + scanner.error() + ")");
        }
        ++layout.members;
        layout.last_member_at = m.offset;
        last_header_size = m.header.header_size;
        // A member at offset 100 with a member_size of 50 gives 150. With no members this stays 0,
        // so the first one goes over a lone end marker.
        layout.append_at = m.offset + m.header.member_size();
        // A member stored without a folder is what a file of its name replaces.
        if (m.header.directory.empty()) {
            layout.replaceable_names.emplace(m.header.name.begin(), m.header.name.end());
        }
    }
    // Read once after the walk, so that only the last member costs a second read.
    if (layout.members > 0) {
        const std::uint64_t size = last_header_size;
        layout.last_header.resize(static_cast<std::size_t>(size));
        if (base::PreadFully(fd, layout.last_header.data(), layout.last_header.size(),
                             layout.last_member_at) != static_cast<ssize_t>(size)) {
            Bad(path, "cannot read the archive (" + base::ErrnoText(errno) + ")");
        }
    }
    return layout;
}

}  // namespace morvik::archiver
