#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archiver/add_ahead.h"
#include "archiver/layout_memory.h"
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
    // The files that the next Add calls will add, in that order, into one archive: they may
    // be compressed ahead, several at once. Until EndAdds.
    virtual void ExpectAdds(const std::vector<std::string>& files) { (void)files; }
    virtual void EndAdds() {}
    // Extracts every member of archive into directory and, once every member is safely out,
    // removes the archive. On failure the archive stays.
    virtual archiver::ArchiveResult ExtractAndRemove(const std::string& archive,
                                                     const std::string& directory,
                                                     const archiver::Progress& progress) = 0;
};

// The project's LHA archiver. It remembers the layout of the archive it added to last, so
// that a batch of adds into one archive does not read the archive again for every file.
class LhaArchiverPort : public ArchiverPort {
  public:
    archiver::ArchiveResult Add(const std::string& archive, const std::string& file,
                                const archiver::Progress& progress) override;
    void ExpectAdds(const std::vector<std::string>& files) override;
    void EndAdds() override;
    archiver::ArchiveResult ExtractAndRemove(const std::string& archive,
                                             const std::string& directory,
                                             const archiver::Progress& progress) override;

    const archiver::LayoutMemory& layouts() const { return layouts_; }

  private:
    std::unique_ptr<archiver::AddAhead> ahead_;
    archiver::LayoutMemory layouts_;
};

// Announces a batch's adds to an archiver for as long as it lives.
class ExpectedAdds {
  public:
    ExpectedAdds(ArchiverPort& archiver, const std::vector<std::string>& files)
        : archiver_(archiver) {
        archiver_.ExpectAdds(files);
    }
    ~ExpectedAdds() { archiver_.EndAdds(); }
    ExpectedAdds(const ExpectedAdds&) = delete;
    ExpectedAdds& operator=(const ExpectedAdds&) = delete;

  private:
    ArchiverPort& archiver_;
};

}  // namespace morvik::files
