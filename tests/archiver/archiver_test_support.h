#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvik::archiver::testing {

using Bytes = std::vector<std::uint8_t>;

// A fresh directory in the temporary directory ($TMPDIR), removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& data);
bool FileExists(const std::string& path);
// Names in a directory, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& path);

// Reproducible test data.
Bytes RandomBytes(std::size_t n, std::uint32_t seed);
// English-like text with a small vocabulary: compresses well but not trivially.
Bytes TextBytes(std::size_t n, std::uint32_t seed);
Bytes RepeatedBytes(std::size_t n, const std::string& pattern);

Bytes ToBytes(const std::string& s);

}  // namespace morvik::archiver::testing
