#include "base/regular_file.h"

#include <fcntl.h>

#include <cerrno>

namespace morvik::base {

int OpenRegularFile(const std::string& path, int flags, UniqueFd& fd, struct stat& st) {
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return kNotRegularFile;
    }
    UniqueFd opened(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.valid()) {
        return errno;
    }
    if (::fstat(opened.get(), &st) != 0) {
        return errno;
    }
    if (!S_ISREG(st.st_mode)) {
        return kNotRegularFile;
    }
    // F_SETFL changes only the status flags (O_APPEND, O_NONBLOCK and a few more) and ignores
    // the rest of flags, so the status is known without asking for it.
    if (::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return errno;
    }
    fd = std::move(opened);
    return 0;
}

}  // namespace morvik::base
