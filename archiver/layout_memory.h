#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "archiver/archive_layout.h"

namespace morvik::archiver {

// What tells one state of an archive file from another: any write through any descriptor
// changes the size or the change time.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtime_s = 0, mtime_ns = 0;  // seconds and nanoseconds
    std::int64_t ctime_s = 0, ctime_ns = 0;

    explicit FileIdentity(const struct stat& st);

    bool operator==(const FileIdentity&) const = default;
};

// The layout of the archive added to last, as the adds given this memory left it, so that a
// batch of adds to one archive costs each add what its own member costs, not a walk over
// every member before it. An add takes the layout out while it works and gives it back on
// success, so a failure or another program's change leaves nothing stale behind. Whoever
// runs a batch of adds owns one; adds without one read the archive each time.
class LayoutMemory {
  public:
    std::optional<ArchiveLayout> Take(const FileIdentity& id);
    void Keep(const FileIdentity& id, ArchiveLayout&& layout);
    void Forget();
    // Whether a layout is kept for the next add to trust: what tests look at after a failure.
    bool Remembers() const;

  private:
    mutable std::mutex mutex_;
    std::optional<std::pair<FileIdentity, ArchiveLayout>> known_;
};

}  // namespace morvik::archiver
