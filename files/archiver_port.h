#pragma once

#include <string>

#include "archiver/lha_archiver.h"

namespace morvik::files {

// The two archiver calls that the commands make, behind an interface so that the commands
// can be exercised with an archiver that records or fails on purpose. progress may throw (a
// stop); the call then leaves everything as it was and lets it through.
class ArchiverPort {
  public:
    virtual ~ArchiverPort() = default;
    // Adds file to archive (created when missing).
    virtual archiver::ArchiveResult Add(const std::string& archive, const std::string& file,
                                        const archiver::Progress& progress) = 0;
    // Extracts every member of archive into directory and, once every member is safely out,
    // removes the archive. On failure the archive stays.
    virtual archiver::ArchiveResult ExtractAndRemove(const std::string& archive,
                                                     const std::string& directory,
                                                     const archiver::Progress& progress) = 0;
};

// The project's LHA archiver.
class LhaArchiverPort : public ArchiverPort {
  public:
    archiver::ArchiveResult Add(const std::string& archive, const std::string& file,
                                const archiver::Progress& progress) override;
    archiver::ArchiveResult ExtractAndRemove(const std::string& archive,
                                             const std::string& directory,
                                             const archiver::Progress& progress) override;
};

}  // namespace morvik::files
