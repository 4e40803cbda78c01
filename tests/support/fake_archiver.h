#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "files/archiver_port.h"
#include "support/temp_dir.h"

namespace morvik::testing {

// An archiver that writes a stand-in archive: an LHA-looking start ("\0\0-lh0-") followed, for
// every added file, by its name, a line break and its content. Extraction writes one file,
// "extracted-from-<archive name>", into the directory, and removes the archive. Calls are recorded;
// either call can be made to fail.
class FakeArchiver : public files::ArchiverPort {
  public:
    archiver::ArchiveResult Add(const std::string& archive, const std::string& file,
                                const archiver::Progress& progress) override {
        if (progress) {
            progress(0, 1);
        }
        calls.push_back("add " + archive + " " + file);
        if (throw_on_add) {
            throw std::runtime_error("the archiver broke down");
        }
        if (fail_add) {
            return {1, "cannot add " + file};
        }
        std::string content =
            std::filesystem::exists(archive) ? ReadFile(archive) : std::string("\0\0-lh0-", 7);
        content += file + "\n" + ReadFile(file);
        WriteFile(archive, content);
        return {};
    }
    archiver::ArchiveResult ExtractAndRemove(const std::string& archive,
                                             const std::string& directory,
                                             const archiver::Progress&) override {
        calls.push_back("extract " + archive + " " + directory);
        if (fail_extract) {
            return {2, "CRC error"};
        }
        WriteFile(std::filesystem::path(directory) /
                      ("extracted-from-" + std::filesystem::path(archive).filename().string()),
                  ReadFile(archive));
        std::filesystem::remove(archive);
        return {};
    }

    std::vector<std::string> calls;
    bool fail_add = false;
    bool throw_on_add = false;  // a failure that is no file error: a bug, memory exhausted
    bool fail_extract = false;
};

}  // namespace morvik::testing
