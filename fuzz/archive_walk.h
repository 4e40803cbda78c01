#pragma once

// The archive targets' independent look at an archive file: its members as the header
// scanner walks them, and where the walk stopped.

#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archiver/archive_scanner.h"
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

}  // namespace morvik::fuzz
