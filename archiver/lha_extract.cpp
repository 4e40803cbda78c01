// Extracting: libarchive decodes the data and checks every CRC; our own header scanner walks
// the same members in step, because only it sees what libarchive does not report (the OS
// ID and code page that decide how a name is read, the raw name bytes). Each member goes
// under its bare name into the directory through an ExtractedFile, so nothing is ever
// written outside it or over an existing file, and a member that fails leaves nothing.

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "archiver/archive_error.h"
#include "archiver/archive_scanner.h"
#include "archiver/extracted_file.h"
#include "archiver/lha_archiver.h"
#include "archiver/member_name.h"
#include "base/posix_io.h"

namespace morvik::archiver {

namespace {

constexpr std::size_t kReadBlock = std::size_t{1} << 20;         // bytes per archive read
constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;  // output bytes between reports

// libarchive converts member names to the current locale's character set and gives up on
// the whole archive when one cannot be converted. Reading names as ISO-8859-1 (every byte
// is a character) into a UTF-8 locale can never fail; the names we use come from our own
// scanner anyway. The locale is switched for this thread only.
class Utf8LocaleScope {
  public:
    Utf8LocaleScope() : locale_(::newlocale(LC_ALL_MASK, "C.UTF-8", locale_t{})) {
        if (locale_ != locale_t{}) {
            previous_ = ::uselocale(locale_);
        }
    }
    ~Utf8LocaleScope() {
        if (locale_ != locale_t{}) {
            ::uselocale(previous_);
            ::freelocale(locale_);
        }
    }
    Utf8LocaleScope(const Utf8LocaleScope&) = delete;
    Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

  private:
    locale_t locale_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

struct ArchiveReader {
    struct archive* a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
};

std::string LibarchiveError(struct archive* a) {
    const char* text = archive_error_string(a);
    return text != nullptr ? text : "unknown error";
}

// What went wrong so far; the first failure is the one shown.
class Failures {
  public:
    void Add(ArchiveStatus status, std::string reason) {
        if (count_++ == 0) {
            status_ = status;
            first_ = std::move(reason);
        }
    }
    bool empty() const { return count_ == 0; }
    ArchiveResult Result() const {
        if (count_ == 0) {
            return {};
        }
        std::string reason = first_;
        if (count_ > 1) {
            reason += " (and " + std::to_string(count_ - 1) + " more member" +
                      (count_ > 2 ? "s" : "") + " not extracted)";
        }
        return {static_cast<int>(status_), reason};
    }

  private:
    std::size_t count_ = 0;
    ArchiveStatus status_ = ArchiveStatus::kOk;
    std::string first_;
};

// Why a member is not written at all, or empty when it may be.
std::string Refusal(const MemberHeader& h, struct archive_entry* entry, const std::string& name,
                    int dir_fd) {
    const mode_t type = archive_entry_filetype(entry);
    const bool stored_link =
        h.unix_mode && (*h.unix_mode & S_IFMT) != 0 && (*h.unix_mode & S_IFMT) != S_IFREG;
    if (h.is_directory() || type == AE_IFDIR) {
        return "is a folder entry; folders are not extracted";
    }
    if (type == AE_IFLNK || archive_entry_hardlink(entry) != nullptr ||
        archive_entry_symlink(entry) != nullptr) {
        return "is a link; links are not extracted";
    }
    if (type != AE_IFREG || stored_link) {
        return "is not a regular file";
    }
    if (!IsSafeBareName(name)) {
        return "has no usable file name";
    }
    struct stat st {};
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return "already exists in the folder and was not overwritten";
    }
    return {};
}

// The name to show for a member in a reason.
std::string Shown(const std::string& name) {
    return name.empty() ? "(no name)" : name;
}

class Extraction {
  public:
    Extraction(const std::string& archive_path, const std::string& directory,
               const Progress& progress)
        : archive_path_(archive_path), directory_(directory), progress_(progress) {}

    ArchiveResult Run() {
        base::UniqueFd fd(::open(archive_path_.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.valid()) {
            return Fail(ArchiveStatus::kBadArchive, archive_path_ + ": cannot open the archive (" +
                                                        base::ErrnoText(errno) + ")");
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return Fail(ArchiveStatus::kBadArchive, archive_path_ + ": this is not a regular file");
        }
        base::UniqueFd dir(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.valid()) {
            return Fail(ArchiveStatus::kBadInput,
                        directory_ + ": cannot open the folder (" + base::ErrnoText(errno) + ")");
        }
        dir_fd_ = dir.get();
        total_ = static_cast<std::uint64_t>(st.st_size);

        Utf8LocaleScope locale;
        ArchiveReader reader;
        struct archive* a = reader.a;
        if (a == nullptr) {
            throw std::bad_alloc();
        }
        archive_read_support_format_lha(a);
        archive_read_set_options(a, "lha:hdrcharset=ISO-8859-1");
        if (archive_read_open_fd(a, fd.get(), kReadBlock) != ARCHIVE_OK) {
            return Fail(
                ArchiveStatus::kBadArchive,
                archive_path_ + ": this is not an LHA archive (" + LibarchiveError(a) + ")");
        }
        ArchiveScanner scanner(fd.get(), total_);
        ExtractMembers(a, scanner);
        if (written_ > 0) {
            ::fsync(dir_fd_);  // the new names reach the disk with the directory
        }
        if (progress_ && failures_.empty()) {
            progress_(total_, total_);
        }
        return failures_.Result();
    }

  private:
    ArchiveResult Fail(ArchiveStatus status, std::string reason) {
        failures_.Add(status, std::move(reason));
        return failures_.Result();
    }

    void Damaged(const std::string& why) {
        failures_.Add(ArchiveStatus::kBadArchive,
                      archive_path_ + ": the archive is damaged (" + why + ")");
    }

    void ExtractMembers(struct archive* a, ArchiveScanner& scanner) {
        ScannedMember m;
        for (;;) {
            struct archive_entry* entry = nullptr;
            const int r = archive_read_next_header(a, &entry);
            if (r == ARCHIVE_EOF) {
                if (scanner.Next(m) != ScanStatus::kEnd) {
                    Damaged(scanner.error().empty() ? "a member could not be read"
                                                    : scanner.error());
                }
                return;
            }
            if (r < ARCHIVE_WARN) {
                Damaged(scanner.count() == 0 && r == ARCHIVE_FATAL
                            ? "not an LHA archive: " + LibarchiveError(a)
                            : LibarchiveError(a));
                return;
            }
            if (scanner.Next(m) != ScanStatus::kMember) {
                Damaged(scanner.error().empty() ? "the members do not line up" : scanner.error());
                return;
            }
            const std::string name = BareMemberName(m.header);
            const std::string refusal = Refusal(m.header, entry, name, dir_fd_);
            if (!refusal.empty()) {
                failures_.Add(ArchiveStatus::kNotAllWritten, Shown(name) + ": " + refusal);
                if (archive_read_data_skip(a) < ARCHIVE_WARN) {
                    Damaged(LibarchiveError(a));
                    return;
                }
                continue;
            }
            // After a fatal error libarchive cannot go on to the next member.
            if (!ExtractMember(a, entry, m.header, name) && fatal_) {
                return;
            }
        }
    }

    // Writes one member; false (with the failure recorded) when it could not be written.
    bool ExtractMember(struct archive* a, struct archive_entry* entry, const MemberHeader& h,
                       const std::string& name) {
        ExtractedFile out(dir_fd_, name);
        if (const int e = out.Open(); e != 0) {
            return WriteFailed(name, e);
        }
        std::uint64_t size = 0;
        for (;;) {
            const void* block = nullptr;
            std::size_t n = 0;
            la_int64_t at = 0;
            const int r = archive_read_data_block(a, &block, &n, &at);
            if (r == ARCHIVE_EOF) {
                break;
            }
            if (r != ARCHIVE_OK) {
                fatal_ = r == ARCHIVE_FATAL;
                failures_.Add(ArchiveStatus::kBadArchive,
                              Shown(name) + ": the member is damaged (" + LibarchiveError(a) + ")");
                return false;
            }
            if (static_cast<std::uint64_t>(at) != size) {
                failures_.Add(ArchiveStatus::kBadArchive,
                              Shown(name) + ": the member's data is not contiguous");
                return false;
            }
            // The decoder can produce more than the header declares; writing it all before
            // the size check would let a small archive fill the disk.
            if (n > h.original_size - size) {
                failures_.Add(ArchiveStatus::kBadArchive,
                              Shown(name) + ": the member is damaged (its size does not match)");
                return false;
            }
            if (const int e = out.Write(block, n); e != 0) {
                return WriteFailed(name, e);
            }
            size += n;
            Report(a, n);
        }
        if (size != h.original_size) {
            failures_.Add(ArchiveStatus::kBadArchive,
                          Shown(name) + ": the member is damaged (its size does not match)");
            return false;
        }
        if (const int e = out.Commit(archive_entry_mtime(entry)); e != 0) {
            if (e == EEXIST) {
                failures_.Add(ArchiveStatus::kNotAllWritten,
                              name + ": already exists in the folder and was not overwritten");
                return false;
            }
            return WriteFailed(name, e);
        }
        ++written_;
        return true;
    }

    bool WriteFailed(const std::string& name, int error_number) {
        failures_.Add(ArchiveStatus::kWriteFailed, directory_ + "/" + name + ": cannot write (" +
                                                       base::ErrnoText(error_number) + ")");
        return false;
    }

    void Report(struct archive* a, std::size_t n) {
        since_report_ += n;
        if (progress_ && since_report_ >= kProgressStep) {
            since_report_ = 0;
            const auto done = static_cast<std::uint64_t>(archive_filter_bytes(a, -1));
            progress_(std::min(done, total_), total_);
        }
    }

    const std::string& archive_path_;
    const std::string& directory_;
    const Progress& progress_;
    int dir_fd_ = -1;
    std::uint64_t total_ = 0;
    std::uint64_t since_report_ = 0;
    std::size_t written_ = 0;
    bool fatal_ = false;
    Failures failures_;
};

}  // namespace

ArchiveResult ExtractAll(const std::string& archive_path, const std::string& directory,
                         const Progress& progress) {
    try {
        return Extraction(archive_path, directory, progress).Run();
    } catch (const std::bad_alloc&) {
        return {static_cast<int>(ArchiveStatus::kWriteFailed), archive_path + ": out of memory"};
    } catch (const std::exception& e) {
        return {static_cast<int>(ArchiveStatus::kWriteFailed), archive_path + ": " + e.what()};
    }
}

}  // namespace morvik::archiver
