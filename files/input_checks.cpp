/*
 * Checks an input by name, without opening it, and turns lookup failures and irregular files into
 * exceptions.
 */
#include "files/input_checks.h"

#include <sys/stat.h>

#include <cerrno>

#include "files/file_error.h"
#include "files/file_tests.h"

namespace morvik::files {

namespace {

// Whether stat() finds something of that name, checked as CheckRegularInput says.
bool StatRegularInput(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return false;
        }
        throw FileError(path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        throw NotRegularFileError(path);
    }
    return true;
}

}  // namespace

void CheckRegularInput(const std::string& path) {
    StatRegularInput(path);
}

bool CheckRegularInputThere(const std::string& path) {
    // stat() follows links and so finds nothing behind a dangling one; PathExists uses lstat() and
    // still reports the link itself.
    return StatRegularInput(path) || PathExists(path);
}

}  // namespace morvik::files
