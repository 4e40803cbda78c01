#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "base/temp_owner.h"

namespace morvik::testing {

// The pid of a process that has just ended (-1 if none could be started).
inline pid_t GonePid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    if (child > 0) {
        ::waitpid(child, nullptr, 0);
    }
    return child;
}

// base::OwnerTag() with another pid in it: "<host>-<pid>-".
inline std::string OwnerTagWithPid(long pid) {
    const std::string tag = base::OwnerTag();
    const std::size_t pid_start = tag.rfind('-', tag.size() - 2) + 1;
    return tag.substr(0, pid_start) + std::to_string(pid) + "-";
}

}  // namespace morvik::testing
