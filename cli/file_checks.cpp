#include "cli/file_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "files/file_tests.h"

namespace morvik::cli {

bool InputExists(const std::string& path, StderrUi& ui) {
    if (files::PathExists(path)) {
        return true;
    }
    ui.FileErrorNotice(path, std::strerror(ENOENT));
    return false;
}

bool IsOutputDirectory(const std::string& directory, StderrUi& ui) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0) {
        ui.FileErrorNotice(directory, std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        ui.FileErrorNotice(directory, std::strerror(ENOTDIR));
        return false;
    }
    return true;
}

}  // namespace morvik::cli
