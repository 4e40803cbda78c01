/*
 * Joins a directory and a name; an empty directory gives "/name", not the bare name.
 */
#include "files/paths.h"

namespace morvik::files {

std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

}  // namespace morvik::files
