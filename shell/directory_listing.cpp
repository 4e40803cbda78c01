/*
 * Reads directories with POSIX calls and works out paths purely as text. ListSubdirectories is the
 * part that touches the disk; ResolveDirectory sees only strings, so ".." after a symbolic link
 * drops the link's name instead of going to its target's parent. ParentDirectory is
 * ResolveDirectory applied to "..".
 */
#include "shell/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace morvik::shell {

std::optional<std::vector<std::string>> ListSubdirectories(const std::string& dir) {
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    const int fd = ::dirfd(handle);
    while (const dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.front() == '.') {
            continue;
        }
        bool is_directory = entry->d_type == DT_DIR;
        // Links and entries of unreported type need a stat; flags 0 follow the link, so a dangling
        // one fails and is left out.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            is_directory = ::fstatat(fd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (is_directory) {
            names.push_back(name);
        }
    }
    ::closedir(handle);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ResolveDirectory(const std::string& from, const std::string& entry) {
    const std::string joined = !entry.empty() && entry.front() == '/' ? entry : from + "/" + entry;
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // From "/a/b", the entry "../c" joins to "/a/b/../c": b is pushed, popped by "..", and c then
    // gives "/a/c".
    while (pos <= joined.size()) {
        const std::size_t end = std::min(joined.find('/', pos), joined.size());
        const std::string part = joined.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) {
        out += "/" + part;
    }
    return out.empty() ? "/" : out;
}

std::string ParentDirectory(const std::string& dir) {
    return ResolveDirectory(dir, "..");
}

}  // namespace morvik::shell
