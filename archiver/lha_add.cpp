// Adding a file. A new archive is written as a temporary file beside its name and renamed to
// it, never over a file that appeared meanwhile. An existing archive is extended in place:
// the new member goes over the end marker, and on any failure the bytes it overwrote and the
// old length are put back, so the members already there stay as they were. Only replacing a
// member of the same name rewrites the archive: the other members are copied byte for byte
// into a temporary, which is flushed to disk and renamed over the old archive.
//
// The layout that the last add found or left (where the end is, which names are there) is
// kept with the archive's identity in the caller's LayoutMemory (layout_memory.h).

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <vector>

#include "archiver/add_ahead.h"
#include "archiver/archive_error.h"
#include "archiver/archive_layout.h"
#include "archiver/archive_scanner.h"
#include "archiver/layout_memory.h"
#include "archiver/lha_archiver.h"
#include "archiver/lha_header_writer.h"
#include "archiver/member_name.h"
#include "archiver/member_writer.h"
#include "base/atomic_file.h"
#include "base/cleanup_registry.h"
#include "base/posix_io.h"
#include "base/regular_file.h"
#include "base/temp_owner.h"
#include "keys/file_names.h"

namespace morvik::archiver {

namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;  // bytes per copy of old members
// Bytes after the last member (end marker and junk) that an in-place add keeps in memory to
// put back on failure. More junk than that is dropped by rewriting the archive instead.
constexpr std::uint64_t kMaxKeptTail = 64 * 1024;

[[noreturn]] void Fail(ArchiveStatus status, const std::string& path, const std::string& why) {
    throw ArchiveError(status, path + ": " + why);
}

[[noreturn]] void FailErrno(ArchiveStatus status, const std::string& path, const std::string& what,
                            int error_number) {
    Fail(status, path, what + " (" + base::ErrnoText(error_number) + ")");
}

// The temporary archive: removed again unless Commit() has renamed it into place. It is a
// hidden temporary named after its owner (base/temp_owner.h), so that what a kill leaves is
// removed by the next run that writes into the folder, and a signal removes it at once.
class TemporaryArchive {
  public:
    TemporaryArchive(const std::string& archive_path, bool replace_existing)
        : archive_path_(archive_path), replace_(replace_existing) {
        const std::string directory = keys::DirectoryOf(archive_path);
        base::UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::string name;
        const int error = dir.valid()
                              ? base::CreateHiddenTemporary(dir.get(), directory, 0600, name, fd_)
                              : errno;
        if (error != 0) {
            FailErrno(ArchiveStatus::kWriteFailed, archive_path,
                      "cannot create a temporary file in the archive's folder", error);
        }
        path_ = base::InDirectory(directory, name);
    }
    ~TemporaryArchive() {
        if (!path_.empty()) {
            fd_.Reset();
            ::unlink(path_.c_str());
            base::UnregisterFromCleanup(path_);
        }
    }
    TemporaryArchive(const TemporaryArchive&) = delete;
    TemporaryArchive& operator=(const TemporaryArchive&) = delete;

    int fd() const { return fd_.get(); }

    // Puts the file at the archive's name: over the old archive when replacing, and never
    // over a file that appeared meanwhile when creating. Replacing flushes the data first, so
    // that a crash cannot leave the name without the old archive or a whole new one. A new
    // archive is not flushed: whoever deletes an original after adding it flushes the archive.
    void Commit(mode_t mode) {
        if (::fchmod(fd_.get(), mode) != 0) {
            FailErrno(ArchiveStatus::kWriteFailed, archive_path_, "cannot set permissions", errno);
        }
        if ((replace_ && ::fsync(fd_.get()) != 0) || !fd_.Close()) {
            FailErrno(ArchiveStatus::kWriteFailed, archive_path_, "cannot write the archive",
                      errno);
        }
        const int error = replace_
                              ? (::rename(path_.c_str(), archive_path_.c_str()) == 0 ? 0 : errno)
                              : base::RenameNoReplace(AT_FDCWD, path_, archive_path_);
        if (error != 0) {
            FailErrno(ArchiveStatus::kWriteFailed, archive_path_, "cannot put the archive in place",
                      error);
        }
        base::UnregisterFromCleanup(path_);
        path_.clear();
        if (replace_) {
            // The rename itself reaches the disk with the directory.
            base::UniqueFd dir(::open(keys::DirectoryOf(archive_path_).c_str(),
                                      O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (dir.valid()) {
                ::fsync(dir.get());
            }
        }
    }

  private:
    std::string archive_path_;
    bool replace_;
    std::string path_;
    base::UniqueFd fd_;
};

struct OldArchive {
    base::UniqueFd fd;
    struct stat st {};
};

// Copies `size` bytes at `from` in the old archive to the end of the temporary one.
void CopyBytes(const OldArchive& old, std::uint64_t from, std::uint64_t size, int out,
               const std::string& archive_path, std::vector<std::uint8_t>& buffer) {
    while (size > 0) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
        const ssize_t got = base::PreadFully(old.fd.get(), buffer.data(), n, from);
        if (got < 0) {
            FailErrno(ArchiveStatus::kBadArchive, archive_path, "cannot read the archive", errno);
        }
        if (static_cast<std::size_t>(got) != n) {
            Fail(ArchiveStatus::kBadArchive, archive_path, "the archive changed while being read");
        }
        if (!base::WriteAll(out, buffer.data(), n)) {
            FailErrno(ArchiveStatus::kWriteFailed, archive_path, "cannot write the archive", errno);
        }
        from += n;
        size -= n;
    }
}

// Copies every old member except those named `name`; returns the bytes written.
std::uint64_t CopyOtherMembers(const OldArchive& old, std::span<const std::uint8_t> name, int out,
                               const std::string& archive_path) {
    // The caller has read the layout: the archive is known to be whole.
    const auto size = static_cast<std::uint64_t>(old.st.st_size);
    std::vector<std::uint8_t> buffer(kCopyChunk);
    ArchiveScanner scanner(old.fd.get(), size);
    ScannedMember m;
    std::uint64_t written = 0;
    while (scanner.Next(m) == ScanStatus::kMember) {
        if (MemberHasName(m.header, name)) {
            continue;
        }
        CopyBytes(old, m.offset, m.header.member_size(), out, archive_path, buffer);
        written += m.header.member_size();
    }
    if (!scanner.error().empty()) {
        Fail(ArchiveStatus::kBadArchive, archive_path, "the archive changed while being read");
    }
    return written;
}

// A second look before a remembered layout is trusted, in case another program rewrote the
// archive within one tick of the file system's clock: the last member's header must still be
// there, byte for byte, followed by the end marker or the end of the file.
bool LayoutStillHolds(int fd, const ArchiveLayout& layout) {
    if (layout.members == 0) {
        return false;  // nothing to check against; reading it again costs nothing
    }
    std::vector<std::uint8_t> bytes(layout.last_header.size());
    if (base::PreadFully(fd, bytes.data(), bytes.size(), layout.last_member_at) !=
            static_cast<ssize_t>(bytes.size()) ||
        bytes != layout.last_header) {
        return false;
    }
    std::uint8_t after = 0;
    return layout.file_size == layout.append_at ||
           (base::PreadFully(fd, &after, 1, layout.append_at) == 1 && after == 0x00);
}

// Puts back what an in-place add overwrote, unless the add completed.
class Rollback {
  public:
    Rollback(int fd, std::uint64_t at, std::vector<std::uint8_t> saved, std::uint64_t old_size)
        : fd_(fd), at_(at), saved_(std::move(saved)), old_size_(old_size) {}
    ~Rollback() {
        if (!armed_) {
            return;
        }
        // The saved bytes go back where they were, mostly over blocks the file still has.
        // Should that fail, cutting the file after the old members leaves them readable:
        // every reader accepts a missing end marker.
        const bool restored =
            saved_.empty() || base::PwriteAll(fd_, saved_.data(), saved_.size(), at_);
        [[maybe_unused]] const int rc =
            ::ftruncate(fd_, static_cast<off_t>(restored ? old_size_ : at_));
    }
    Rollback(const Rollback&) = delete;
    Rollback& operator=(const Rollback&) = delete;

    void Disarm() { armed_ = false; }

  private:
    int fd_;
    std::uint64_t at_;
    std::vector<std::uint8_t> saved_;
    std::uint64_t old_size_;
    bool armed_ = true;
};

std::uint32_t ClampUnixTime(time_t t) {
    if (t < 0) {
        return 0;
    }
    if (static_cast<std::uint64_t>(t) > 0xFFFFFFFFu) {
        return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(t);
}

struct Source {
    base::UniqueFd fd;
    struct stat st {};
    std::vector<std::uint8_t> name;
    std::optional<AddAhead::Packed> ahead;  // its content packed beforehand, if still the same file
};

bool SameFile(const AddAhead::Packed& p, const struct stat& st) {
    return p.dev == st.st_dev && p.ino == st.st_ino && p.size == st.st_size &&
           p.mtime_s == st.st_mtim.tv_sec && p.mtime_ns == st.st_mtim.tv_nsec &&
           p.ctime_s == st.st_ctim.tv_sec && p.ctime_ns == st.st_ctim.tv_nsec;
}

MemberSource AsMemberSource(const Source& source, const std::string& file_path) {
    MemberSource src;
    src.fd = source.fd.get();
    src.path = file_path;
    src.name = source.name;
    src.mtime = ClampUnixTime(source.st.st_mtim.tv_sec);
    src.size = static_cast<std::uint64_t>(source.st.st_size);
    src.packed = source.ahead ? &source.ahead->member : nullptr;
    return src;
}

Source OpenSource(const std::string& file_path) {
    const std::string base = keys::GetFileTitlePart(file_path);
    if (base.empty() || base == "." || base == "..") {
        Fail(ArchiveStatus::kBadInput, file_path, "this is not a file name");
    }
    if (base.size() > kMaxNameBytes) {
        Fail(ArchiveStatus::kBadInput, file_path, "the file name is too long for an LHA archive");
    }
    Source source;
    source.name.assign(base.begin(), base.end());
    const int opened = base::OpenRegularFile(file_path, O_RDONLY, source.fd, source.st);
    if (opened == base::kNotRegularFile) {
        Fail(ArchiveStatus::kBadInput, file_path, "this is not a regular file");
    }
    if (opened != 0) {
        FailErrno(ArchiveStatus::kBadInput, file_path, "cannot open the file", opened);
    }
    if (static_cast<std::uint64_t>(source.st.st_size) > 0xFFFFFFFFu) {
        Fail(ArchiveStatus::kBadInput, file_path,
             "the file is too large for an LHA archive (4 GiB or more)");
    }
    return source;
}

void CreateArchive(const std::string& archive_path, const Source& source,
                   const std::string& file_path, const Progress& progress) {
    TemporaryArchive temp(archive_path, false);
    MemberTarget target;
    target.fd = temp.fd();
    target.path = archive_path;
    WriteMember(AsMemberSource(source, file_path), target, progress);
    temp.Commit(source.st.st_mode & 0777 & ~base::CurrentUmask());
}

// An archive may be read by no one whom its members deny: the group and others lose what a
// new member's file does not grant them. The owner's own bits stay as they are.
mode_t NarrowedMode(mode_t archive_mode, const Source& source) {
    return archive_mode & 07777 & ~(~source.st.st_mode & 077);
}

// Replaces the member of the same name, or drops junk too long to keep: a new archive of the
// other members and the new one.
void RewriteArchive(const std::string& archive_path, const OldArchive& old, const Source& source,
                    const std::string& file_path, const Progress& progress) {
    TemporaryArchive temp(archive_path, true);
    MemberTarget target;
    target.fd = temp.fd();
    target.path = archive_path;
    target.offset = CopyOtherMembers(old, source.name, temp.fd(), archive_path);
    WriteMember(AsMemberSource(source, file_path), target, progress);
    temp.Commit(NarrowedMode(old.st.st_mode, source));
}

void AppendInPlace(const std::string& archive_path, const OldArchive& old, ArchiveLayout layout,
                   const Source& source, const std::string& file_path, const Progress& progress,
                   LayoutMemory* layouts) {
    const std::uint64_t at = layout.append_at;
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(layout.file_size - at));
    if (!tail.empty() && base::PreadFully(old.fd.get(), tail.data(), tail.size(), at) !=
                             static_cast<ssize_t>(tail.size())) {
        FailErrno(ArchiveStatus::kBadArchive, archive_path, "cannot read the archive", errno);
    }
    Rollback rollback(old.fd.get(), at, std::move(tail), layout.file_size);
    MemberTarget target;
    target.fd = old.fd.get();
    target.path = archive_path;
    target.offset = at;
    const WrittenMember w = WriteMember(AsMemberSource(source, file_path), target, progress);
    if (const mode_t narrowed = NarrowedMode(old.st.st_mode, source);
        narrowed != (old.st.st_mode & 07777)) {
        // Someone else's archive that we may write but not chmod keeps its mode.
        [[maybe_unused]] const int changed = ::fchmod(old.fd.get(), narrowed);
    }
    struct stat now {};
    if (::fstat(old.fd.get(), &now) != 0) {
        FailErrno(ArchiveStatus::kWriteFailed, archive_path, "cannot read the archive", errno);
    }
    rollback.Disarm();
    layout.last_member_at = at;
    layout.last_header = w.header;
    layout.append_at = at + w.size;
    layout.file_size = layout.append_at + 1;
    ++layout.members;
    layout.replaceable_names.emplace(source.name.begin(), source.name.end());
    if (layouts != nullptr) {
        layouts->Keep(FileIdentity(now), std::move(layout));
    }
}

void Add(const std::string& archive_path, const std::string& file_path, const Progress& progress,
         AddAhead* ahead, LayoutMemory* layouts) {
    if (keys::GetFileTitlePart(archive_path).empty()) {
        Fail(ArchiveStatus::kBadInput, archive_path, "this is not a file name");
    }
    Source source = OpenSource(file_path);
    if (ahead != nullptr) {
        source.ahead = ahead->Take(file_path);
        if (source.ahead && !SameFile(*source.ahead, source.st)) {
            source.ahead.reset();
        }
    }
    // Packing writes into the archive's folder: what a killed run left there goes first.
    base::RemoveStaleHiddenTemporariesOnce(keys::DirectoryOf(archive_path));

    OldArchive old;
    int opened = base::OpenRegularFile(archive_path, O_RDWR, old.fd, old.st);
    const bool writable = opened == 0;
    if (opened == ENOENT) {
        CreateArchive(archive_path, source, file_path, progress);
        return;
    }
    if (opened == EACCES) {
        // A read-only archive in a folder we may write is still replaced by a new one.
        opened = base::OpenRegularFile(archive_path, O_RDONLY, old.fd, old.st);
    }
    if (opened == base::kNotRegularFile) {
        Fail(ArchiveStatus::kBadArchive, archive_path, "this is not a regular file");
    }
    if (opened != 0) {
        FailErrno(ArchiveStatus::kBadArchive, archive_path, "cannot open the archive", opened);
    }
    if (old.st.st_dev == source.st.st_dev && old.st.st_ino == source.st.st_ino) {
        Fail(ArchiveStatus::kBadInput, file_path, "an archive cannot be added to itself");
    }
    // Two adds to one archive at once would write over each other's member.
    if (::flock(old.fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            Fail(ArchiveStatus::kWriteFailed, archive_path,
                 "the archive is being changed by another program");
        }
        FailErrno(ArchiveStatus::kWriteFailed, archive_path, "cannot lock the archive", errno);
    }
    struct stat named {};
    if (::stat(archive_path.c_str(), &named) != 0 || named.st_dev != old.st.st_dev ||
        named.st_ino != old.st.st_ino) {
        Fail(ArchiveStatus::kWriteFailed, archive_path,
             "the archive was replaced while it was being opened");
    }

    std::optional<ArchiveLayout> layout;
    if (layouts != nullptr) {
        layout = layouts->Take(FileIdentity(old.st));
    }
    if (layout && !LayoutStillHolds(old.fd.get(), *layout)) {
        layout.reset();
    }
    if (!layout) {
        layout = ReadArchiveLayout(old.fd.get(), static_cast<std::uint64_t>(old.st.st_size),
                                   archive_path);
    }
    if (!writable || layout->HasMemberNamed(source.name) ||
        layout->file_size - layout->append_at > kMaxKeptTail) {
        RewriteArchive(archive_path, old, source, file_path, progress);
        return;
    }
    AppendInPlace(archive_path, old, std::move(*layout), source, file_path, progress, layouts);
    if (!old.fd.Close()) {
        // A late write error: what the file holds is not what the layout says.
        const int error = errno;
        if (layouts != nullptr) {
            layouts->Forget();
        }
        FailErrno(ArchiveStatus::kWriteFailed, archive_path, "cannot write the archive", error);
    }
}

}  // namespace

ArchiveResult AddFile(const std::string& archive_path, const std::string& file_path,
                      const Progress& progress, AddAhead* ahead, LayoutMemory* layouts) {
    // An exception from progress is how the caller stops the add: once the archive is back
    // as it was, it goes on to the caller.
    bool stopped = false;
    Progress watched;
    if (progress) {
        watched = [&](std::uint64_t done, std::uint64_t total) {
            try {
                progress(done, total);
            } catch (...) {
                stopped = true;
                throw;
            }
        };
    }
    try {
        Add(archive_path, file_path, watched, ahead, layouts);
        return {};
    } catch (...) {
        if (stopped) {
            throw;
        }
        try {
            throw;
        } catch (const ArchiveError& e) {
            return {static_cast<int>(e.status()), e.what()};
        } catch (const std::bad_alloc&) {
            return {static_cast<int>(ArchiveStatus::kWriteFailed),
                    archive_path + ": out of memory"};
        } catch (const std::exception& e) {
            // From the compressor; what the add wrote is undone already.
            return {static_cast<int>(ArchiveStatus::kWriteFailed), archive_path + ": " + e.what()};
        }
    }
}

}  // namespace morvik::archiver
