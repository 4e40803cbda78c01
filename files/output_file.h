#pragma once

#include <sys/types.h>

#include <string>

#include "base/atomic_file.h"

namespace morvik::files {

// A file that a command creates. Its data goes into a file without a name of its own, which
// gets the output's name only once it is complete, and never over anything that exists, even
// when a file of that name appears while it is written. Until then a kill, a crash or a
// failure leaves nothing under the name; destroying an output that was not kept removes it.
class OutputFile {
  public:
    // Prepares an output named path, with the permission bits mode narrowed by the umask (as
    // cp and gzip give an output its source's). false when something of that name exists
    // (nothing is created then); any other failure throws FileError.
    bool Create(const std::string& path, mode_t mode = 0666);

    int fd() const { return file_.fd(); }
    // The name the file gets when it is kept.
    const std::string& path() const { return path_; }

    enum class KeepResult {
        kKept,
        // Something of that name appeared meanwhile; the file is still open and unnamed, and
        // Rename can choose another name in the same directory.
        kNameTaken,
        // The data may not have reached the file: the output is removed.
        kFailed,
    };
    // Checks that the data reached the file, gives the file its name and closes it.
    KeepResult Keep();
    // Changes the name that Keep gives; the directory stays the one of Create's path.
    void Rename(const std::string& path) { path_ = path; }

    // Closes and removes the file, unless it was kept.
    void Discard();

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Discard(); }

  private:
    base::NewFile file_;
    std::string path_;
};

// Flushes a file that was just written, and the directory that holds it, to stable storage,
// so that removing its source afterwards cannot lose both in a crash. Throws FileError.
void SyncToStableStorage(const std::string& path);

// Removes a file; throws FileError naming it on failure.
void RemoveFile(const std::string& path);

}  // namespace morvik::files
