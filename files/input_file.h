#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/posix_io.h"

namespace morvik::files {

// Opens the regular file at path read-only, with st filled in from the open descriptor. Throws
// NotRegularFileError for anything but a regular file and FileError naming the path when it
// cannot be opened.
base::UniqueFd OpenRegularInput(const std::string& path, struct stat& st);

// A regular file opened for reading for the length of a step; closed when it goes.
class InputFile {
  public:
    // Throws NotRegularFileError for anything but a regular file (a directory, a FIFO, a
    // device), without waiting for a FIFO's writer, and FileError naming the path when it
    // cannot be opened.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return fd_; }
    // The file's permission bits as it was opened, for an output made from it.
    mode_t permissions() const { return mode_ & 0777; }
    // The file's size in bytes; throws FileError when it cannot be found.
    std::uint64_t Size() const;

  private:
    std::string path_;
    int fd_ = -1;
    mode_t mode_ = 0;
};

}  // namespace morvik::files
