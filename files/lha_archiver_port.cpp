#include "files/archiver_port.h"

namespace morvik::files {

archiver::ArchiveResult LhaArchiverPort::Add(const std::string& archive, const std::string& file,
                                             const archiver::Progress& progress) {
    return archiver::AddFile(archive, file, progress, ahead_.get(), &layouts_);
}

void LhaArchiverPort::ExpectAdds(const std::vector<std::string>& files) {
    ahead_ = std::make_unique<archiver::AddAhead>(files);
}

void LhaArchiverPort::EndAdds() {
    ahead_.reset();
}

archiver::ArchiveResult LhaArchiverPort::ExtractAndRemove(const std::string& archive,
                                                          const std::string& directory,
                                                          const archiver::Progress& progress) {
    // The archiver removes the archive itself, once every member is durable and before it
    // names a member that bears the archive's own name.
    return archiver::ExtractAll(archive, directory, progress, {.remove_archive = true});
}

}  // namespace morvik::files
