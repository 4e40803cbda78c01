#include "files/input_checks.h"

#include <sys/stat.h>

#include <cerrno>

#include "files/file_error.h"
#include "files/file_tests.h"

namespace morvik::files {

void CheckRegularInput(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return;
        }
        throw FileError(path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        throw NotRegularFileError(path);
    }
}

bool CheckRegularInputThere(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return PathExists(path);
        }
        throw FileError(path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        throw NotRegularFileError(path);
    }
    return true;
}

}  // namespace morvik::files
