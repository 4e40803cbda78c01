#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archiver/lha_header.h"

namespace morvik::archiver {

// One member found in an archive file.
struct ScannedMember {
    std::uint64_t offset = 0;  // of the member's first header byte in the file
    MemberHeader header;
};

enum class ScanStatus { kMember, kEnd, kError };

// Walks the members of an archive file header by header, reading only headers (never the
// data) and checking that every member lies inside the file. Memory stays bounded by one
// header whatever the archive's size.
class ArchiveScanner {
  public:
    ArchiveScanner(int fd, std::uint64_t file_size);

    // The next member, or the end (the 0x00 marker, or the end of the file), or an error.
    ScanStatus Next(ScannedMember& member);
    // Why Next failed, in English.
    const std::string& error() const { return error_; }
    // Members returned so far.
    std::size_t count() const { return count_; }

  private:
    int fd_;
    std::uint64_t file_size_;
    std::uint64_t offset_ = 0;
    std::size_t count_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::string error_;
};

}  // namespace morvik::archiver
