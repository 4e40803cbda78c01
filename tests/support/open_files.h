#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace morvik::testing {

// What the files that this process holds open in directory contain now, read through
// /proc/self/fd: the way to look at an output that has no name yet (an unnamed file shows
// there as "directory/#inode (deleted)", a hidden temporary under its hidden name).
inline std::vector<std::string> OpenFilesIn(const std::string& directory) {
    std::vector<std::string> contents;
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) {
        return contents;
    }
    const std::string prefix = directory + "/";
    while (const dirent* entry = ::readdir(fds)) {
        const std::string fd_path = std::string("/proc/self/fd/") + entry->d_name;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(fd_path.c_str(), target, sizeof target);
        if (length > 0 &&
            std::string(target, static_cast<std::size_t>(length)).starts_with(prefix)) {
            contents.push_back(ReadFile(fd_path));
        }
    }
    ::closedir(fds);
    return contents;
}

}  // namespace morvik::testing
