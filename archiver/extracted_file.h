#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/posix_io.h"

namespace morvik::archiver {

// One member being extracted. Its data goes into a file without a visible name (O_TMPFILE,
// or a hidden temporary named after its owner, base/temp_owner.h, where the file system lacks
// it), and only Name gives it the member's name, never over an existing file. A file that is
// not named disappears, so a member that fails its CRC check never shows up looking complete.
//
// Durability is the caller's, in one step for many files: Finish starts the write-back of
// one file without waiting, the caller makes the whole file system durable (or calls Sync on
// each file when it cannot), and only then names them.
class ExtractedFile {
  public:
    // dir_fd is directory, opened; the directory's path names the hidden temporaries for the
    // removal on a signal.
    ExtractedFile(int dir_fd, std::string directory, std::string name);
    ~ExtractedFile();
    ExtractedFile(const ExtractedFile&) = delete;
    ExtractedFile& operator=(const ExtractedFile&) = delete;

    // Creates the file with the permission bits mode (narrowed by the umask). 0 on success,
    // else an errno value.
    int Open(mode_t mode);
    int Write(const void* data, std::size_t n);
    // Sets the modification time (Unix seconds; 0 keeps the current time) and starts writing
    // the rest of the data back to disk.
    void Finish(std::int64_t mtime);
    // Waits until this file's data is on stable storage.
    int Sync();
    // Links the file in under its name. EEXIST when the name was taken meanwhile. Only call
    // it once the data is on stable storage.
    int Name();
    // Gives the file its name in the place of the file that has it now (the archive it came
    // from): first a hidden temporary name beside it, then a rename over it, so that at every
    // moment, also after a kill, one of the two has the name. On failure the other file
    // keeps it and this one can no longer be named. Only once the data is on stable storage.
    int NameReplacing();
    // Removes the file's data now; the file can no longer be named.
    void Discard();

    const std::string& name() const { return name_; }

  private:
    // Gives the unnamed file a hidden temporary name of its own.
    int LinkHidden();
    void ForgetHidden();

    int dir_fd_;
    std::string directory_;
    std::string name_;
    std::string temp_name_;  // only while the file has a hidden temporary name
    base::UniqueFd fd_;
    std::uint64_t written_ = 0;
    std::uint64_t flushed_ = 0;  // bytes handed to write-back so far
    bool named_ = false;
};

}  // namespace morvik::archiver
