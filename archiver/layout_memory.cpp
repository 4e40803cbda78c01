/*
 * Keeps at most one layout, moved in by Keep and out by Take, with the mutex held for every
 * access.
 */
#include "archiver/layout_memory.h"

namespace morvik::archiver {

FileIdentity::FileIdentity(const struct stat& st)
    : dev(st.st_dev),
      ino(st.st_ino),
      size(st.st_size),
      mtime_s(st.st_mtim.tv_sec),
      mtime_ns(st.st_mtim.tv_nsec),
      ctime_s(st.st_ctim.tv_sec),
      ctime_ns(st.st_ctim.tv_nsec) {}

std::optional<ArchiveLayout> LayoutMemory::Take(const FileIdentity& id) {
    std::lock_guard lock(mutex_);
    std::optional<ArchiveLayout> found;
    if (known_ && known_->first == id) {
        found = std::move(known_->second);
    }
    // Cleared on a mismatch too, as the file is no longer in the state the layout describes; after
    // a match only a moved-from layout is left here.
    known_.reset();
    return found;
}

void LayoutMemory::Keep(const FileIdentity& id, ArchiveLayout&& layout) {
    std::lock_guard lock(mutex_);
    // Replaces whatever layout was kept before.
    known_.emplace(id, std::move(layout));
}

void LayoutMemory::Forget() {
    std::lock_guard lock(mutex_);
    known_.reset();
}

bool LayoutMemory::Remembers() const {
    std::lock_guard lock(mutex_);
    return known_.has_value();
}

}  // namespace morvik::archiver
