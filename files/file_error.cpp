#include "files/file_error.h"

#include <cstring>

namespace morvik::files {

FileError::FileError(std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

FileError::FileError(std::string path, int error_number)
    : FileError(std::move(path), std::string(std::strerror(error_number))) {}

}  // namespace morvik::files
