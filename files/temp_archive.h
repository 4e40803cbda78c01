#pragma once

#include <string>

namespace morvik::files {

// An archive that a command packs its files into before encrypting it. It goes when the command
// is done with it, on every way out, unless it may hold something that exists nowhere else: an
// archive that was there before the command added to it, or one that holds a file the delete
// rule has removed. Those stay.
class TempArchive {
  public:
    TempArchive(std::string path, bool existed_before)
        : path_(std::move(path)), keep_(existed_before) {}
    ~TempArchive();
    TempArchive(const TempArchive&) = delete;
    TempArchive& operator=(const TempArchive&) = delete;

    const std::string& path() const { return path_; }

    // The archive now holds the only copy of a file: it stays whatever happens next.
    void HoldsOnlyCopy() { keep_ = true; }
    // Its content is safely encrypted: removes it now, whatever it held before. Throws
    // FileError when it cannot be removed.
    void RemoveEncrypted();

  private:
    std::string path_;
    bool keep_;
    bool removed_ = false;
};

}  // namespace morvik::files
