#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/posix_io.h"

namespace morvik::archiver {

// One member being extracted. Its data goes into a file without a visible name (O_TMPFILE,
// or a hidden temporary where the file system lacks it), and only Commit gives it the
// member's name, never over an existing file. A file that is not committed disappears, so a
// member that fails its CRC check never shows up looking complete.
class ExtractedFile {
  public:
    ExtractedFile(int dir_fd, std::string name);
    ~ExtractedFile();
    ExtractedFile(const ExtractedFile&) = delete;
    ExtractedFile& operator=(const ExtractedFile&) = delete;

    // 0 on success, else an errno value.
    int Open();
    int Write(const void* data, std::size_t n);
    // Sets the modification time (Unix seconds), flushes to disk and links the file in
    // place. EEXIST when the name was taken meanwhile.
    int Commit(std::int64_t mtime);

  private:
    void Discard();

    int dir_fd_;
    std::string name_;
    std::string temp_name_;  // only for the hidden-temporary form
    base::UniqueFd fd_;
    std::uint64_t written_ = 0;
    std::uint64_t flushed_ = 0;  // bytes handed to write-back so far
    bool committed_ = false;
};

}  // namespace morvik::archiver
