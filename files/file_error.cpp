/*
 * Builds the exceptions that carry a path and a reason separately, besides the joined text for
 * what().
 */
#include "files/file_error.h"

#include "base/posix_io.h"
#include "files/messages.h"

namespace morvik::files {

// The base class is initialised first, so it copies both strings before they are moved.
FileError::FileError(std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

FileError::FileError(std::string path, int error_number)
    : FileError(std::move(path), base::ErrnoText(error_number)) {}

NotRegularFileError::NotRegularFileError(const std::string& path)
    : FileError(path, FormatMessage(kNotRegularFile, {path})) {}

}  // namespace morvik::files
