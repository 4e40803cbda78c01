#include "files/archiver_port.h"
#include "files/file_error.h"
#include "files/output_file.h"

namespace morvik::files {

archiver::ArchiveResult LhaArchiverPort::Add(const std::string& archive, const std::string& file,
                                             const archiver::Progress& progress) {
    return archiver::AddFile(archive, file, progress);
}

archiver::ArchiveResult LhaArchiverPort::ExtractAndRemove(const std::string& archive,
                                                          const std::string& directory,
                                                          const archiver::Progress& progress) {
    archiver::ArchiveResult result = archiver::ExtractAll(archive, directory, progress);
    if (result.ok()) {
        RemoveFile(archive);
    }
    return result;
}

}  // namespace morvik::files
