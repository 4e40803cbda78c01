#pragma once

#include <string>

#include "archiver/lha_archiver.h"

namespace morvik::files {

// The two archiver calls that the commands make, behind an interface so that the commands
// can be exercised with an archiver that records or fails on purpose.
class ArchiverPort {
  public:
    virtual ~ArchiverPort() = default;
    // Adds file to archive (created when missing).
    virtual archiver::ArchiveResult Add(const std::string& archive, const std::string& file) = 0;
    // Extracts every member of archive into directory.
    virtual archiver::ArchiveResult Extract(const std::string& archive,
                                            const std::string& directory) = 0;
};

// The project's LHA archiver.
class LhaArchiverPort : public ArchiverPort {
  public:
    archiver::ArchiveResult Add(const std::string& archive, const std::string& file) override;
    archiver::ArchiveResult Extract(const std::string& archive,
                                    const std::string& directory) override;
};

}  // namespace morvik::files
