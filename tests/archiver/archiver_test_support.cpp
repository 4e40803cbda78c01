/*
 * Gives the archiver tests temporary directories, whole-file reads and writes, and generated data
 * that depends only on the arguments. Failures to create, read or write throw, which ends the test
 * at its setup instead of letting it go on with bad data.
 */
#include "archiver/archiver_test_support.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "support/random_bytes.h"

namespace morvik::archiver::testing {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "morvik-archiver-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name only after the call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(path_, ignored);
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDir(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
    return morvik::testing::RandomByteVector(n, seed);
}

Bytes TextBytes(std::size_t n, std::uint32_t seed) {
    static const char* const kWords[] = {
        "the",     "archive", "member", "header", "window", "of",     "and",   "to",
        "a",       "file",    "is",     "data",   "with",   "name",   "block", "table",
        "encoder", "reader",  "bytes",  "for",    "in",     "length", "match", "symbol"};
    std::mt19937 rng(seed);
    std::string text;
    // The last round starts below n and adds at most 9 characters (a 7-letter word and \".\\n\"),
    // so 16 spare ones avoid a reallocation.
    text.reserve(n + 16);
    while (text.size() < n) {
        text += kWords[rng() % std::size(kWords)];
        text += (rng() % 11 == 0) ? ".\n" : " ";
    }
    text.resize(n);
    return ToBytes(text);
}

Bytes RepeatedBytes(std::size_t n, const std::string& pattern) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The pattern wraps: 5 bytes of \"ab\" give \"ababa\". It must not be empty when n is
        // above 0, or the remainder divides by zero.
        b[i] = static_cast<std::uint8_t>(pattern[i % pattern.size()]);
    }
    return b;
}

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

}  // namespace morvik::archiver::testing
