#include "base/temp_owner.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <utility>

namespace morvik::base {

namespace {

// Host names are cut so that a name stays far below NAME_MAX (255 bytes).
constexpr std::size_t kMaxHostLength = 64;
constexpr std::size_t kRandomDigits = 12;

std::string HostName() {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) {
        return "localhost";
    }
    std::string host;
    for (const char* p = buffer; *p != '\0' && host.size() < kMaxHostLength; ++p) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-';
        host += plain ? c : '_';
    }
    return host.empty() ? "localhost" : host;
}

bool IsLettersAndDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of(
                                "0123456789abcdefghijklmnopqrstuvwxyz"
                                "ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
}

}  // namespace

std::string OwnerTag() {
    return HostName() + "-" + std::to_string(::getpid()) + "-";
}

std::string NewTemporaryName(std::string_view prefix) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::mt19937_64 random(device());
    std::string name = std::string(prefix) + OwnerTag();
    std::uint64_t bits = random();
    for (std::size_t i = 0; i < kRandomDigits; ++i, bits >>= 4) {
        name += kHex[bits & 0xF];
    }
    return name;
}

bool IsStaleTemporaryName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) {
        return false;
    }
    name.remove_prefix(prefix.size());
    // Read from the right: the host part may itself contain '-'.
    const std::size_t random_dash = name.rfind('-');
    if (random_dash == std::string_view::npos || random_dash == 0) {
        return false;
    }
    // mkdtemp's XXXXXX gives letters and digits, our own names hexadecimal digits.
    const std::string_view random_part = name.substr(random_dash + 1);
    if (!IsLettersAndDigits(random_part)) {
        return false;
    }
    const std::size_t pid_dash = name.rfind('-', random_dash - 1);
    if (pid_dash == std::string_view::npos) {
        return false;
    }
    const std::string_view host = name.substr(0, pid_dash);
    const std::string_view pid_text = name.substr(pid_dash + 1, random_dash - pid_dash - 1);
    long pid = 0;
    const auto [end, error] =
        std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (error != std::errc{} || end != pid_text.data() + pid_text.size() || pid <= 0 ||
        pid > INT_MAX) {
        return false;
    }
    // A process of another host cannot be asked whether it still runs.
    if (host != HostName()) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool IsReservedForTemporaries(std::string_view name) {
    return name.starts_with(kHiddenTempPrefix);
}

int RemoveStaleTemporaries(const std::string& directory, std::string_view prefix,
                           TemporaryKind kind) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return 0;
    }
    int removed = 0;
    const int dir_fd = ::dirfd(dir);
    struct stat here {};
    if (::fstat(dir_fd, &here) != 0) {
        ::closedir(dir);
        return 0;
    }
    const bool files = kind != TemporaryKind::kDirectory;
    const bool directories = kind != TemporaryKind::kFile;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!IsStaleTemporaryName(name, prefix)) {
            continue;
        }
        // A temporary is made in its directory, so it is on the same file system; something
        // mounted there, or a file with a second name elsewhere, was not made by us.
        struct stat st {};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            st.st_uid != ::geteuid() || st.st_dev != here.st_dev) {
            continue;
        }
        if (files && S_ISREG(st.st_mode) && st.st_nlink == 1) {
            removed += ::unlinkat(dir_fd, entry->d_name, 0) == 0 ? 1 : 0;
        } else if (directories && S_ISDIR(st.st_mode)) {
            std::error_code error;
            std::filesystem::remove_all(std::filesystem::path(directory) / name, error);
            removed += error ? 0 : 1;
        }
    }
    ::closedir(dir);
    return removed;
}

namespace {

struct CleanedDirectories {
    std::mutex mutex;
    std::set<std::pair<dev_t, ino_t>> cleaned;
    // The name it was last asked for: a batch asks for one directory per file, and the stat()
    // that finds it among the cleaned ones was one of a small member's three dozen calls.
    std::string last_name;
};

CleanedDirectories& Cleaned() {
    static auto* cleaned = new CleanedDirectories;  // never destroyed: used up to the end
    return *cleaned;
}

}  // namespace

void RemoveStaleHiddenTemporariesOnce(const std::string& directory) {
    const std::string path = directory.empty() ? "." : directory;
    CleanedDirectories& cleaned = Cleaned();
    {
        const std::lock_guard lock(cleaned.mutex);
        if (path == cleaned.last_name) {
            return;
        }
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return;
    }
    {
        const std::lock_guard lock(cleaned.mutex);
        cleaned.last_name = path;
        if (!cleaned.cleaned.emplace(st.st_dev, st.st_ino).second) {
            return;
        }
    }
    RemoveStaleTemporaries(path, kHiddenTempPrefix, TemporaryKind::kFile);
}

void ForgetCleanedDirectories() {
    CleanedDirectories& cleaned = Cleaned();
    const std::lock_guard lock(cleaned.mutex);
    cleaned.cleaned.clear();
    cleaned.last_name.clear();
}

}  // namespace morvik::base
