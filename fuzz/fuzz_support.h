#pragma once

// What the fuzz targets share: a scratch directory per input, file helpers, and a promise
// check that aborts, so that libFuzzer keeps the input that broke a promise as a finding.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvik::fuzz {

// A broken promise: print what was promised and stop, so libFuzzer saves the input.
[[noreturn]] inline void Broken(const char* promise, const std::string& detail = {}) {
    std::fprintf(stderr, "promise broken: %s%s%s\n", promise, detail.empty() ? "" : ": ",
                 detail.c_str());
    std::abort();
}

inline void Promise(bool kept, const char* promise, const std::string& detail = {}) {
    if (!kept) {
        Broken(promise, detail);
    }
}

// A fresh directory under $TMPDIR for one input, removed with everything in it afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morvik-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// What a directory holds, one level deep: each name with its type and content (a symbolic
// link's target; a regular file's bytes; nothing for anything else).
struct Entry {
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::string content;
    bool operator==(const Entry&) const = default;
};
using Listing = std::map<std::string, Entry>;

inline Listing List(const std::filesystem::path& dir) {
    Listing listing;
    for (const auto& item : std::filesystem::directory_iterator(dir)) {
        Entry entry;
        entry.type = item.symlink_status().type();
        if (entry.type == std::filesystem::file_type::symlink) {
            entry.content = std::filesystem::read_symlink(item.path()).string();
        } else if (entry.type == std::filesystem::file_type::regular) {
            entry.content = ReadFile(item.path().string());
        }
        listing[item.path().filename().string()] = entry;
    }
    return listing;
}

// Names printable in a message: bytes outside printable ASCII as \xNN.
inline std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

}  // namespace morvik::fuzz
