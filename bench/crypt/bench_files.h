#pragma once

#include <cstdint>
#include <string>

namespace morvik::bench {

// Writes size bytes of pseudo-random data (nothing to compress).
void MakeRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed);
// Writes size bytes of English-like lines: packs well, but not trivially.
void MakeTextFile(const std::string& path, std::uint64_t size, std::uint64_t seed);

// Whether two files hold the same bytes.
bool SameContent(const std::string& a, const std::string& b);
// Reads a file to its end, so that the next reader finds it in the page cache.
void ReadThrough(const std::string& path);
// Bytes free for an ordinary user on the file system that holds path.
std::uint64_t FreeBytes(const std::string& path);
std::uint64_t FileSize(const std::string& path);

}  // namespace morvik::bench
