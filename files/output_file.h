#pragma once

#include <string>

namespace morvik::files {

// A file that a command creates. It is created exclusively, so nothing is ever overwritten,
// even when a file of the same name appears between a check and the creation. Until it is
// kept, destroying it removes it: a half-written output never stays behind looking whole.
class OutputFile {
  public:
    // Creates path for writing. false when something of that name exists (nothing is
    // created then); any other failure throws FileError.
    bool Create(const std::string& path);

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Closes the file and keeps it. false when the close reported an error (the data may not
    // have reached the file); the file is then removed.
    bool CloseAndKeep();
    // Closes and removes the file.
    void Discard();

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Discard(); }

  private:
    int fd_ = -1;
    std::string path_;
};

// Flushes a file that was just written, and the directory that holds it, to stable storage,
// so that removing its source afterwards cannot lose both in a crash. Throws FileError.
void SyncToStableStorage(const std::string& path);

// Removes a file; throws FileError naming it on failure.
void RemoveFile(const std::string& path);

}  // namespace morvik::files
