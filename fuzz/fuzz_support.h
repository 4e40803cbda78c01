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

#include "support/temp_dir.h"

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

// A fresh directory under $TMPDIR for one input, removed with everything in it afterwards:
// the tests' own.
using ScratchDir = morvik::testing::TempDir;
using morvik::testing::ReadFile;

// Unlike the tests' helper, a write that fails stops the target: the promises checked after it
// would speak of a file that was never made.
inline void WriteFile(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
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
