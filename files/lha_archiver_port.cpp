#include "files/archiver_port.h"

namespace morvik::files {

archiver::ArchiveResult LhaArchiverPort::Add(const std::string& archive, const std::string& file) {
    return archiver::AddFile(archive, file);
}

archiver::ArchiveResult LhaArchiverPort::Extract(const std::string& archive,
                                                 const std::string& directory) {
    return archiver::ExtractAll(archive, directory);
}

}  // namespace morvik::files
