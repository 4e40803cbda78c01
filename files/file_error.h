#pragma once

#include <stdexcept>
#include <string>

namespace morvik::files {

// A file operation failed in a way that ends the running command: it names the file and the
// system's reason, and the command's top level shows it as one message.
class FileError : public std::runtime_error {
  public:
    FileError(std::string path, std::string reason);
    // The reason is the system's text for errno value error_number.
    FileError(std::string path, int error_number);

    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string path_;
    std::string reason_;
};

// An input that is not a regular file (a pipe, a device, a directory): reading it could block,
// never end, or lose what a first look consumed, so it is not processed. The reason is the
// notice that says so.
class NotRegularFileError : public FileError {
  public:
    explicit NotRegularFileError(const std::string& path);
};

}  // namespace morvik::files
