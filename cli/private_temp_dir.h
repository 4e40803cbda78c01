#pragma once

#include <string>

namespace morvik::cli {

// A directory of this process's own, readable by nobody else, for the archives that are made
// only to be encrypted. It is made in the system's temporary directory ($TMPDIR) on first use and
// removed with everything in it when the object goes.
class PrivateTempDir {
  public:
    PrivateTempDir() = default;
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    // The directory, made now if it does not exist yet. Throws FileError when it cannot be.
    const std::string& Path();

  private:
    std::string path_;
};

}  // namespace morvik::cli
