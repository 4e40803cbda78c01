// Adding a file: a new archive is assembled in a temporary file beside the old one (other
// members copied byte for byte, a member of the same name left out, the new member and the
// end marker appended), flushed to disk and renamed into place. Until that rename the old
// archive is untouched, so any failure leaves it as it was.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include "archiver/archive_error.h"
#include "archiver/archive_scanner.h"
#include "archiver/lha_archiver.h"
#include "archiver/lha_header_writer.h"
#include "archiver/member_name.h"
#include "archiver/member_writer.h"
#include "base/posix_io.h"
#include "keys/file_names.h"

namespace morvik::archiver {

namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;  // bytes per copy of old members
constexpr std::uint8_t kEndMarker = 0x00;
constexpr std::size_t kMaxTempStem = 200;  // bytes of the archive's name in the temporary's

[[noreturn]] void Fail(ArchiveStatus status, const std::string& path, const std::string& why) {
    throw ArchiveError(status, path + ": " + why);
}

[[noreturn]] void FailErrno(ArchiveStatus status, const std::string& path, const std::string& what,
                            int error_number) {
    Fail(status, path, what + " (" + base::ErrnoText(error_number) + ")");
}

// The temporary archive: removed again unless Commit() has renamed it into place.
class TemporaryArchive {
  public:
    TemporaryArchive(const std::string& archive_path, bool replace_existing)
        : archive_path_(archive_path), replace_(replace_existing) {
        // Hidden, and named after the archive while that keeps it within NAME_MAX.
        const std::string base = keys::GetFileTitlePart(archive_path);
        std::string pattern = keys::DirectoryOf(archive_path) + "/." +
                              (base.size() <= kMaxTempStem ? base : "morvik-archive") + ".XXXXXX";
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            FailErrno(ArchiveStatus::kWriteFailed, archive_path,
                      "cannot create a temporary file in the archive's folder", errno);
        }
        fd_.Reset(fd);
        path_ = pattern;
    }
    ~TemporaryArchive() {
        if (!path_.empty()) {
            fd_.Reset();
            ::unlink(path_.c_str());
        }
    }
    TemporaryArchive(const TemporaryArchive&) = delete;
    TemporaryArchive& operator=(const TemporaryArchive&) = delete;

    int fd() const { return fd_.get(); }

    // Makes the data durable, then puts the file at the archive's name: over the old archive
    // when extending, and never over a file that appeared meanwhile when creating.
    void Commit(mode_t mode) {
        if (::fchmod(fd_.get(), mode) != 0) {
            FailErrno(ArchiveStatus::kWriteFailed, archive_path_, "cannot set permissions", errno);
        }
        if (::fsync(fd_.get()) != 0 || !fd_.Close()) {
            FailErrno(ArchiveStatus::kWriteFailed, archive_path_, "cannot write the archive",
                      errno);
        }
        const int rc = replace_ ? ::rename(path_.c_str(), archive_path_.c_str())
                                : ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD,
                                              archive_path_.c_str(), RENAME_NOREPLACE);
        if (rc != 0) {
            FailErrno(ArchiveStatus::kWriteFailed, archive_path_, "cannot put the archive in place",
                      errno);
        }
        path_.clear();
        // The rename itself reaches the disk with the directory.
        base::UniqueFd dir(
            ::open(keys::DirectoryOf(archive_path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.valid()) {
            ::fsync(dir.get());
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
    const auto size = static_cast<std::uint64_t>(old.st.st_size);
    if (size == 0) {
        return 0;  // an empty file is an archive without members
    }
    std::uint8_t first = 0;
    if (base::PreadFully(old.fd.get(), &first, 1, 0) != 1) {
        FailErrno(ArchiveStatus::kBadArchive, archive_path, "cannot read the archive", errno);
    }
    if (first == kEndMarker && size > 1) {
        // Just an end marker is an empty archive; anything more is not ours to replace.
        Fail(ArchiveStatus::kBadArchive, archive_path, "this is not an LHA archive");
    }
    std::vector<std::uint8_t> buffer(kCopyChunk);
    ArchiveScanner scanner(old.fd.get(), size);
    ScannedMember m;
    std::uint64_t written = 0;
    for (;;) {
        const ScanStatus s = scanner.Next(m);
        if (s == ScanStatus::kEnd) {
            return written;
        }
        if (s == ScanStatus::kError) {
            Fail(ArchiveStatus::kBadArchive, archive_path,
                 scanner.count() == 0 ? "this is not an LHA archive (" + scanner.error() + ")"
                                      : "the archive is damaged (" + scanner.error() + ")");
        }
        if (MemberHasName(m.header, name)) {
            continue;
        }
        CopyBytes(old, m.offset, m.header.member_size(), out, archive_path, buffer);
        written += m.header.member_size();
    }
}

std::uint32_t ClampUnixTime(time_t t) {
    if (t < 0) {
        return 0;
    }
    if (static_cast<std::uint64_t>(t) > 0xFFFFFFFFu) {
        return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(t);
}

void Add(const std::string& archive_path, const std::string& file_path, const Progress& progress) {
    const std::string base = keys::GetFileTitlePart(file_path);
    if (base.empty() || base == "." || base == "..") {
        Fail(ArchiveStatus::kBadInput, file_path, "this is not a file name");
    }
    if (base.size() > kMaxNameBytes) {
        Fail(ArchiveStatus::kBadInput, file_path, "the file name is too long for an LHA archive");
    }
    if (keys::GetFileTitlePart(archive_path).empty()) {
        Fail(ArchiveStatus::kBadInput, archive_path, "this is not a file name");
    }
    base::UniqueFd source(::open(file_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.valid()) {
        FailErrno(ArchiveStatus::kBadInput, file_path, "cannot open the file", errno);
    }
    struct stat source_st {};
    if (::fstat(source.get(), &source_st) != 0) {
        FailErrno(ArchiveStatus::kBadInput, file_path, "cannot read the file", errno);
    }
    if (!S_ISREG(source_st.st_mode)) {
        Fail(ArchiveStatus::kBadInput, file_path, "this is not a regular file");
    }
    if (static_cast<std::uint64_t>(source_st.st_size) > 0xFFFFFFFFu) {
        Fail(ArchiveStatus::kBadInput, file_path,
             "the file is too large for an LHA archive (4 GiB or more)");
    }

    OldArchive old;
    old.fd.Reset(::open(archive_path.c_str(), O_RDONLY | O_CLOEXEC));
    const bool exists = old.fd.valid();
    if (!exists && errno != ENOENT) {
        FailErrno(ArchiveStatus::kBadArchive, archive_path, "cannot open the archive", errno);
    }
    if (exists) {
        if (::fstat(old.fd.get(), &old.st) != 0) {
            FailErrno(ArchiveStatus::kBadArchive, archive_path, "cannot read the archive", errno);
        }
        if (!S_ISREG(old.st.st_mode)) {
            Fail(ArchiveStatus::kBadArchive, archive_path, "this is not a regular file");
        }
        if (old.st.st_dev == source_st.st_dev && old.st.st_ino == source_st.st_ino) {
            Fail(ArchiveStatus::kBadInput, file_path, "an archive cannot be added to itself");
        }
    }

    TemporaryArchive temp(archive_path, exists);
    const std::vector<std::uint8_t> name(base.begin(), base.end());
    std::uint64_t offset = exists ? CopyOtherMembers(old, name, temp.fd(), archive_path) : 0;

    MemberSource src;
    src.fd = source.get();
    src.path = file_path;
    src.name = name;
    src.mtime = ClampUnixTime(source_st.st_mtim.tv_sec);
    src.size = static_cast<std::uint64_t>(source_st.st_size);
    MemberTarget target;
    target.fd = temp.fd();
    target.path = archive_path;
    target.offset = offset;
    offset += WriteMember(src, target, progress).size;

    if (!base::PwriteAll(temp.fd(), &kEndMarker, 1, offset)) {
        FailErrno(ArchiveStatus::kWriteFailed, archive_path, "cannot write the archive", errno);
    }
    const mode_t mode = exists ? (old.st.st_mode & 07777) : (0666 & ~base::CurrentUmask());
    temp.Commit(mode);
}

}  // namespace

ArchiveResult AddFile(const std::string& archive_path, const std::string& file_path,
                      const Progress& progress) {
    try {
        Add(archive_path, file_path, progress);
        return {};
    } catch (const ArchiveError& e) {
        return {static_cast<int>(e.status()), e.what()};
    } catch (const std::bad_alloc&) {
        return {static_cast<int>(ArchiveStatus::kWriteFailed), archive_path + ": out of memory"};
    } catch (const std::exception& e) {
        // From the progress callback or the compressor; the temporary is gone already.
        return {static_cast<int>(ArchiveStatus::kWriteFailed), archive_path + ": " + e.what()};
    }
}

}  // namespace morvik::archiver
