/*
 * Checks made before a command starts its work. Each reports its own reason through ui when it
 * fails, so the caller only has to return a failing status.
 */
#include "cli/file_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "files/messages.h"
#include "settings/setting_keys.h"

namespace morvik::cli {

std::optional<std::string> RegisteredOwnerCode(const CliContext& context, StderrUi& ui) {
    const settings::StringRead owner = context.profile.Read(settings::kOwnerCode);
    if (!owner.ok) {
        ui.FileErrorNotice(context.profile.path(), owner.reason);
        return std::nullopt;
    }
    if (owner.value.empty()) {
        ui.Notice(files::kNoOwnerCode);
        return std::nullopt;
    }
    return owner.value;
}

bool IsOutputDirectory(const std::string& directory, StderrUi& ui) {
    struct stat st {};
    // stat follows symbolic links, so a link to a directory passes. errno is read at once, before
    // another call can change it.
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
