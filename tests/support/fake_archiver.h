#pragma once

#include <string>
#include <vector>

#include "files/archiver_port.h"
#include "support/temp_dir.h"

namespace morvik::testing {

// An archiver that writes a stand-in archive: an LHA-looking start ("\0\0-lh0-") followed, for
// every added file, by its name, a line break and its content. Extraction writes one file,
// "extracted-from-<archive name>", into the directory. Calls are recorded; either call can be
// made to fail.
class FakeArchiver : public files::ArchiverPort {
  public:
    archiver::ArchiveResult Add(const std::string& archive, const std::string& file) override {
        calls.push_back("add " + archive + " " + file);
        if (fail_add) {
            return {1, "cannot add " + file};
        }
        std::string content =
            std::filesystem::exists(archive) ? ReadFile(archive) : std::string("\0\0-lh0-", 7);
        content += file + "\n" + ReadFile(file);
        WriteFile(archive, content);
        return {};
    }
    archiver::ArchiveResult Extract(const std::string& archive,
                                    const std::string& directory) override {
        calls.push_back("extract " + archive + " " + directory);
        if (fail_extract) {
            return {2, "CRC error"};
        }
        WriteFile(std::filesystem::path(directory) /
                      ("extracted-from-" + std::filesystem::path(archive).filename().string()),
                  ReadFile(archive));
        return {};
    }

    std::vector<std::string> calls;
    bool fail_add = false;
    bool fail_extract = false;
};

}  // namespace morvik::testing
