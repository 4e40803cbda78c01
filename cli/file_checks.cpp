#include "cli/file_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace morvik::cli {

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
