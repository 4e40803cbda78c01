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
    const int status = ::fcntl(opened.get(), F_GETFL);
    if (status < 0 || ::fcntl(opened.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
        return errno;
    }
    fd = std::move(opened);
    return 0;
}

}  // namespace morvik::base
