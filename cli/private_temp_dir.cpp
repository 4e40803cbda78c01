#include "cli/private_temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>

#include "base/cleanup_registry.h"
#include "base/temp_owner.h"
#include "files/file_error.h"

namespace morvik::cli {

PrivateTempDir::~PrivateTempDir() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        base::UnregisterFromCleanup(path_);
    }
}

void PrivateTempDir::Remove() {
    if (path_.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    const std::string path = path_;
    base::UnregisterFromCleanup(path_);
    path_.clear();
    if (error) {
        // What stays is removed by the next start, once this process has gone.
        throw files::FileError(path, error.message());
    }
}

const std::string& PrivateTempDir::Path() {
    if (path_.empty()) {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) {
            throw files::FileError("$TMPDIR", error.message());
        }
        // mkdtemp makes the directory with mode 0700.
        std::string pattern =
            (base / (std::string(kPrivateTempDirPrefix) + base::OwnerTag() + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw files::FileError(pattern, errno);
        }
        path_ = pattern;
        base::RegisterForCleanup(path_);
        // Only a run that packs looks at $TMPDIR, which can be large: the others stay quick.
        static const int removed_once = RemoveStalePrivateTempDirs();
        (void)removed_once;
    }
    return path_;
}

int RemoveStalePrivateTempDirs() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    return error ? 0
                 : base::RemoveStaleTemporaries(base.string(), kPrivateTempDirPrefix,
                                                base::TemporaryKind::kDirectory);
}

}  // namespace morvik::cli
