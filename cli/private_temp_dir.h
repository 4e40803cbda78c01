#pragma once

#include <string>
#include <string_view>

namespace morvik::cli {

// The name of every private directory begins with this, followed by its owner (host and pid,
// base/temp_owner.h) and mkdtemp's random part.
inline constexpr std::string_view kPrivateTempDirPrefix = "vembra-cli-";

// A directory of this process's own, readable by nobody else, for the archives that are made
// only to be encrypted. It is made in the system's temporary directory ($TMPDIR) on first use and
// removed with everything in it when the object goes, or when a signal ends the process. The
// first one a process makes also removes what killed runs left there.
class PrivateTempDir {
  public:
    PrivateTempDir() = default;
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    // The directory, made now if it does not exist yet. Throws FileError when it cannot be.
    const std::string& Path();

    // Removes the directory with what it holds, if it was made. Throws FileError when it, or
    // something in it, cannot be removed: an archive left there is reported, not ignored.
    void Remove();

  private:
    std::string path_;
};

// Removes the private directories in $TMPDIR whose process is gone (killed, or crashed),
// with what they hold. Returns how many went; errors are ignored.
int RemoveStalePrivateTempDirs();

}  // namespace morvik::cli
