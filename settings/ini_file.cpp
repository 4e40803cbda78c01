#include "settings/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "base/atomic_file.h"
#include "base/posix_io.h"
#include "base/regular_file.h"

namespace morvik::settings {

namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// One line of the file as it is classified for look-ups. The text is kept byte for byte
// (a trailing '\r' included) so that lines the writer does not touch are written back as
// they were.
struct Line {
    enum class Kind { kOther, kSection, kEntry };
    std::string text;
    Kind kind = Kind::kOther;
    std::string_view name;   // section name or key, trimmed; points into text
    std::string_view value;  // entry value, trimmed; points into text
};

std::vector<Line> Classify(std::vector<std::string> raw) {
    std::vector<Line> lines(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        Line& line = lines[i];
        line.text = std::move(raw[i]);
        const std::string_view trimmed = Trim(line.text);
        if (trimmed.empty() || trimmed.front() == ';') {
            continue;
        }
        if (trimmed.front() == '[') {
            const std::size_t close = trimmed.find(']');
            if (close != std::string_view::npos) {
                line.kind = Line::Kind::kSection;
                line.name = Trim(trimmed.substr(1, close - 1));
            }
            continue;
        }
        const std::size_t equals = trimmed.find('=');
        if (equals != std::string_view::npos) {
            line.kind = Line::Kind::kEntry;
            line.name = Trim(trimmed.substr(0, equals));
            line.value = Trim(trimmed.substr(equals + 1));
        }
    }
    return lines;
}

struct Content {
    std::vector<Line> lines;
    bool crlf = false;  // the file ends its lines with "\r\n"
};

// Reads the whole file, only when it is a regular file: a FIFO put in the file's place
// cannot hang the program.
struct Loaded {
    ReadResult::Status status = ReadResult::Status::kMissing;
    Content content;
    std::string reason;
};

Loaded Load(const std::string& path) {
    Loaded loaded;
    base::UniqueFd fd;
    struct stat st {};
    if (const int opened = base::OpenRegularFile(path, O_RDONLY, fd, st); opened != 0) {
        if (opened != ENOENT) {
            loaded.status = ReadResult::Status::kFailed;
            loaded.reason = opened != base::kNotRegularFile ? base::ErrnoText(opened)
                            : S_ISDIR(st.st_mode)           ? base::ErrnoText(EISDIR)
                                                            : "not a regular file";
        }
        return loaded;
    }
    std::string data;
    char chunk[4096];
    for (;;) {
        const ssize_t n = base::ReadFully(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            loaded.status = ReadResult::Status::kFailed;
            loaded.reason = base::ErrnoText(errno);
            return loaded;
        }
        data.append(chunk, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof chunk) {
            break;
        }
    }

    Content& content = loaded.content;
    std::vector<std::string> raw;
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t end = data.find('\n', start);
        if (end == std::string::npos) {
            raw.push_back(data.substr(start));
            break;
        }
        raw.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    content.crlf = !raw.empty() && !raw.front().empty() && raw.front().back() == '\r';
    // Classify after the strings have their final home: the views point into them.
    content.lines = Classify(std::move(raw));
    loaded.status = ReadResult::Status::kFound;
    return loaded;
}

bool HasLineEnd(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Index of the first section header named `section`, or lines.size().
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Kind::kSection && EqualsIgnoreCase(lines[i].name, section)) {
            return i;
        }
    }
    return lines.size();
}

std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
    std::size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != Line::Kind::kSection) {
        ++i;
    }
    return i;
}

bool MakeDirectories(const std::string& dir) {
    if (dir.empty()) {
        return true;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        return true;
    }
    const std::size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash))) {
        return false;
    }
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

WriteResult Failure(int error_number) {
    return WriteResult{false, base::ErrnoText(error_number)};
}

// The file a settings path stands for: a symbolic link (a settings file kept elsewhere, in a
// dotfiles repository for instance) is followed, so that the write goes through it instead
// of replacing the link by a regular file. A link that points nowhere yet gives the file to
// create. False with errno set (ELOOP for a cycle).
bool FollowLinks(const std::string& path, std::string& target) {
    constexpr int kMostLinks = 40;  // as the kernel's own limit
    target = path;
    for (int followed = 0; followed <= kMostLinks; ++followed) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            return errno == ENOENT;
        }
        if (!S_ISLNK(st.st_mode)) {
            return true;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) {
            return false;
        }
        if (static_cast<std::size_t>(n) >= link.size()) {
            errno = ENAMETOOLONG;  // changed while being read
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        const std::size_t slash = target.find_last_of('/');
        target = link.front() == '/' || slash == std::string::npos
                     ? link
                     : target.substr(0, slash + 1) + link;
    }
    errno = ELOOP;
    return false;
}

// Another writer of the same file (the other program, a second window) holds the lock only
// for its own read and rename; waiting longer than this means something is stuck.
constexpr auto kLockWait = std::chrono::seconds(5);
constexpr auto kLockRetry = std::chrono::milliseconds(10);

// An advisory lock on "<settings file>.lock" beside the file, held from reading the old content
// to renaming the new one into place, so that two writers cannot both start from the same old
// content and lose the key the other wrote. The settings file itself cannot carry the lock:
// each write replaces it. The lock file stays; removing it could let two writers lock two
// different files.
class SettingsLock {
  public:
    // 0, or an errno value (EWOULDBLOCK when another writer kept the lock too long).
    int Take(const std::string& settings_path) {
        fd_.Reset(::open((settings_path + ".lock").c_str(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (!fd_.valid()) {
            return errno;
        }
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                return errno;
            }
            std::this_thread::sleep_for(kLockRetry);
        }
        return 0;
    }

  private:
    base::UniqueFd fd_;  // closing it releases the lock
};

// A file that nobody may write (0444) is kept as it is: the rename would replace it behind the
// person's back, whatever its mode says, and root passes every permission check.
int RefuseReadOnly(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return EACCES;
    }
    return 0;
}

WriteResult ReplaceFile(const std::string& path, const std::string& data) {
    if (const int error = RefuseReadOnly(path); error != 0) {
        return Failure(error);
    }
    if (!base::ReplaceFileContents(path, data)) {
        return Failure(errno);
    }
    return {};
}

}  // namespace

ReadResult ReadIniValue(const std::string& path, std::string_view section, std::string_view key) {
    const Loaded loaded = Load(path);
    if (loaded.status != ReadResult::Status::kFound) {
        return ReadResult{loaded.status, {}, loaded.reason};
    }
    const std::vector<Line>& lines = loaded.content.lines;
    const std::size_t header = FindSection(lines, section);
    if (header == lines.size()) {
        return {};
    }
    const std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == Line::Kind::kEntry && EqualsIgnoreCase(lines[i].name, key)) {
            return ReadResult{ReadResult::Status::kFound, std::string(lines[i].value), {}};
        }
    }
    return {};
}

WriteResult WriteIniValue(const std::string& settings_path, std::string_view section,
                          std::string_view key, std::string_view value) {
    if (HasLineEnd(section) || HasLineEnd(key) || HasLineEnd(value)) {
        return WriteResult{false, "the value holds a line end"};
    }
    std::string path;
    if (!FollowLinks(settings_path, path)) {
        return Failure(errno);
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && !MakeDirectories(path.substr(0, slash))) {
        return Failure(errno);
    }
    SettingsLock lock;
    if (const int error = lock.Take(path); error == EWOULDBLOCK) {
        return WriteResult{false, "another program keeps the settings file locked"};
    } else if (error != 0) {
        return Failure(error);
    }
    Loaded loaded = Load(path);
    if (loaded.status == ReadResult::Status::kFailed) {
        // Writing now would replace whatever the file holds with this one key.
        return WriteResult{false, loaded.reason};
    }
    Content& content = loaded.content;
    std::vector<std::string> out;
    out.reserve(content.lines.size() + 2);
    for (const Line& line : content.lines) {
        out.push_back(line.text);
    }
    const std::string eol_cr = content.crlf ? "\r" : "";
    const std::string entry = std::string(key) + "=" + std::string(value) + eol_cr;

    const std::vector<Line>& lines = content.lines;
    const std::size_t header = FindSection(lines, section);
    if (header == lines.size()) {
        out.push_back("[" + std::string(section) + "]" + eol_cr);
        out.push_back(entry);
    } else {
        const std::size_t end = SectionEnd(lines, header);
        std::size_t found = end;
        for (std::size_t i = header + 1; i < end; ++i) {
            if (lines[i].kind == Line::Kind::kEntry && EqualsIgnoreCase(lines[i].name, key)) {
                found = i;
                break;
            }
        }
        if (found != end) {
            out[found] = entry;
        } else {
            // After the section's last line that is not blank, so that blank lines separating
            // it from the next section stay where they are.
            std::size_t insert = end;
            while (insert > header + 1 && Trim(lines[insert - 1].text).empty()) {
                --insert;
            }
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(insert), entry);
        }
    }

    std::string data;
    for (const std::string& line : out) {
        data += line;
        data += '\n';
    }
    return ReplaceFile(path, data);
}

}  // namespace morvik::settings
