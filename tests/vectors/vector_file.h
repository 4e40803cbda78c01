/*
 * Loads known-answer vectors from text files and hands them to parameterised tests. KnownAnswers
 * lists one kind's directory and passes each .txt file to ReadKnownAnswer, which sorts its lines
 * into text fields and binary sections, decoding the latter with FromHex. Tests then look values
 * up by key. Malformed hexadecimal, a missing key and an empty kind all throw, so a broken vector
 * cannot pass unnoticed.
 */
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvik::testing {

// One known-answer vector: a small text file of "key: value" lines and of sections, a line
// "key:" followed by the section's bytes in hexadecimal, any number per line. Lines that
// start with '#' say what the case is about.
struct KnownAnswer {
    std::string name;  // the file's stem, as a test name
    std::map<std::string, std::string> fields;
    std::map<std::string, std::string> sections;

    const std::string& Field(const std::string& key) const { return Get(fields, key); }
    const std::string& Bytes(const std::string& key) const { return Get(sections, key); }
    // GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw
    // contents.
    friend void PrintTo(const KnownAnswer& vector, std::ostream* os) { *os << vector.name; }

  private:
    const std::string& Get(const std::map<std::string, std::string>& map,
                           const std::string& key) const {
        const auto found = map.find(key);
        if (found == map.end()) {
            throw std::runtime_error(name + ": no " + key);
        }
        return found->second;
    }
};

// Only spaces may separate digits, and they may fall anywhere: "0a FF" gives two bytes, 0x0A and
// 0xFF. Each line is decoded alone, so a byte cannot be split across two lines.
inline std::string FromHex(const std::string& line, const std::string& where) {
    std::string bytes;
    std::string digits;
    for (const char ch : line) {
        // The cast keeps a negative char away from isxdigit, where it would be undefined
        // behaviour.
        if (std::isxdigit(static_cast<unsigned char>(ch))) {
            digits.push_back(ch);
        } else if (ch != ' ') {
            throw std::runtime_error(where + ": not hexadecimal: " + line);
        }
    }
    if (digits.size() % 2 != 0) {
        throw std::runtime_error(where + ": odd number of digits: " + line);
    }
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

inline KnownAnswer ReadKnownAnswer(const std::filesystem::path& path) {
    KnownAnswer vector;
    vector.name = path.stem().string();
    // GoogleTest names allow only letters, digits and underscores, so a stem like "long-name"
    // becomes "long_name".
    std::replace(vector.name.begin(), vector.name.end(), '-', '_');
    std::ifstream in(path, std::ios::binary);
    // Points at the section being filled, or null outside one. Later insertions into a std::map
    // leave it valid.
    std::string* section = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        // Only the first colon splits the line, so "name: a:b" gives the value "a:b".
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (section == nullptr) {
                throw std::runtime_error(path.string() + ": bytes outside a section");
            }
            *section += FromHex(line, path.string());
        } else if (colon + 1 == line.size()) {
            // Indexing creates the entry at once, so a section with no bytes after it reads as
            // empty data and not as a missing key.
            section = &vector.sections[line.substr(0, colon)];
        } else {
            section = nullptr;
            const std::size_t value = line.find_first_not_of(' ', colon + 1);
            vector.fields[line.substr(0, colon)] = line.substr(value);
        }
    }
    return vector;
}

// Every vector of one kind (a subdirectory of the vectors), in the order of their names.
inline std::vector<KnownAnswer> KnownAnswers(const std::string& kind) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(MORVIK_VECTORS_DIR) / kind)) {
        if (entry.path().extension() == ".txt") {
            paths.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the test order stable.
    std::sort(paths.begin(), paths.end());
    std::vector<KnownAnswer> vectors;
    for (const auto& path : paths) {
        vectors.push_back(ReadKnownAnswer(path));
    }
    if (vectors.empty()) {
        throw std::runtime_error("no vectors of kind " + kind);
    }
    return vectors;
}

}  // namespace morvik::testing
