#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/posix_io.h"

namespace morvik::archiver {

// One member being extracted. Its data goes into a file without a visible name (O_TMPFILE,
// or a hidden temporary where the file system lacks it), and only Name gives it the member's
// name, never over an existing file. A file that is not named disappears, so a member that
// fails its CRC check never shows up looking complete.
//
// Durability is the caller's, in one step for many files: Finish starts the write-back of
// one file without waiting, the caller makes the whole file system durable (or calls Sync on
// each file when it cannot), and only then names them.
class ExtractedFile {
  public:
    ExtractedFile(int dir_fd, std::string name);
    ~ExtractedFile();
    ExtractedFile(const ExtractedFile&) = delete;
    ExtractedFile& operator=(const ExtractedFile&) = delete;

    // 0 on success, else an errno value.
    int Open();
    int Write(const void* data, std::size_t n);
    // Sets the modification time (Unix seconds; 0 keeps the current time) and starts writing
    // the rest of the data back to disk.
    void Finish(std::int64_t mtime);
    // Waits until this file's data is on stable storage.
    int Sync();
    // Links the file in under its name. EEXIST when the name was taken meanwhile. Only call
    // it once the data is on stable storage.
    int Name();
    // Removes the file's data now; the file can no longer be named.
    void Discard();

    const std::string& name() const { return name_; }

  private:
    int dir_fd_;
    std::string name_;
    std::string temp_name_;  // only for the hidden-temporary form
    base::UniqueFd fd_;
    std::uint64_t written_ = 0;
    std::uint64_t flushed_ = 0;  // bytes handed to write-back so far
    bool named_ = false;
};

// The hidden temporary's name for this process and sequence number: ".morvik-<pid>-<n>", so
// that a later run can tell whose it is.
std::string TemporaryName(pid_t pid, std::uint64_t n);

// True for a name of that form, whoever made it. No member may take one: a later run would
// remove it as a stale temporary once its "owner" is gone.
bool IsTemporaryName(const std::string& name);

}  // namespace morvik::archiver
