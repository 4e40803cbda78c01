#include "settings/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/atomic_file.h"

namespace morvik::settings {

namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// One line of the file as it is classified for look-ups. The text is kept byte for byte
// (a trailing '\r' included) so that lines the writer does not touch are written back as
// they were.
struct Line {
    enum class Kind { kOther, kSection, kEntry };
    std::string text;
    Kind kind = Kind::kOther;
    std::string_view name;   // section name or key, trimmed; points into text
    std::string_view value;  // entry value, trimmed; points into text
};

std::vector<Line> Classify(std::vector<std::string> raw) {
    std::vector<Line> lines(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        Line& line = lines[i];
        line.text = std::move(raw[i]);
        const std::string_view trimmed = Trim(line.text);
        if (trimmed.empty() || trimmed.front() == ';') {
            continue;
        }
        if (trimmed.front() == '[') {
            const std::size_t close = trimmed.find(']');
            if (close != std::string_view::npos) {
                line.kind = Line::Kind::kSection;
                line.name = Trim(trimmed.substr(1, close - 1));
            }
            continue;
        }
        const std::size_t equals = trimmed.find('=');
        if (equals != std::string_view::npos) {
            line.kind = Line::Kind::kEntry;
            line.name = Trim(trimmed.substr(0, equals));
            line.value = Trim(trimmed.substr(equals + 1));
        }
    }
    return lines;
}

struct Content {
    std::vector<Line> lines;
    bool crlf = false;  // the file ends its lines with "\r\n"
};

std::optional<Content> Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string data = buffer.str();

    Content content;
    std::vector<std::string> raw;
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t end = data.find('\n', start);
        if (end == std::string::npos) {
            raw.push_back(data.substr(start));
            break;
        }
        raw.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    content.crlf = !raw.empty() && !raw.front().empty() && raw.front().back() == '\r';
    // Classify after the strings have their final home: the views point into them.
    content.lines = Classify(std::move(raw));
    return content;
}

// Index of the first section header named `section`, or lines.size().
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Kind::kSection && EqualsIgnoreCase(lines[i].name, section)) {
            return i;
        }
    }
    return lines.size();
}

std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
    std::size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != Line::Kind::kSection) {
        ++i;
    }
    return i;
}

bool MakeDirectories(const std::string& dir) {
    if (dir.empty()) {
        return true;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    const std::size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash))) {
        return false;
    }
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReplaceFile(const std::string& path, const std::string& data) {
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && !MakeDirectories(path.substr(0, slash))) {
        return false;
    }
    return base::ReplaceFileContents(path, data);
}

}  // namespace

std::optional<std::string> ReadIniValue(const std::string& path, std::string_view section,
                                        std::string_view key) {
    const std::optional<Content> content = Load(path);
    if (!content) {
        return std::nullopt;
    }
    const std::vector<Line>& lines = content->lines;
    const std::size_t header = FindSection(lines, section);
    if (header == lines.size()) {
        return std::nullopt;
    }
    const std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == Line::Kind::kEntry && EqualsIgnoreCase(lines[i].name, key)) {
            return std::string(lines[i].value);
        }
    }
    return std::nullopt;
}

bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value) {
    Content content = Load(path).value_or(Content{});
    std::vector<std::string> out;
    out.reserve(content.lines.size() + 2);
    for (const Line& line : content.lines) {
        out.push_back(line.text);
    }
    const std::string eol_cr = content.crlf ? "\r" : "";
    const std::string entry = std::string(key) + "=" + std::string(value) + eol_cr;

    const std::vector<Line>& lines = content.lines;
    const std::size_t header = FindSection(lines, section);
    if (header == lines.size()) {
        out.push_back("[" + std::string(section) + "]" + eol_cr);
        out.push_back(entry);
    } else {
        const std::size_t end = SectionEnd(lines, header);
        std::size_t found = end;
        for (std::size_t i = header + 1; i < end; ++i) {
            if (lines[i].kind == Line::Kind::kEntry && EqualsIgnoreCase(lines[i].name, key)) {
                found = i;
                break;
            }
        }
        if (found != end) {
            out[found] = entry;
        } else {
            // After the section's last line that is not blank, so that blank lines separating
            // it from the next section stay where they are.
            std::size_t insert = end;
            while (insert > header + 1 && Trim(lines[insert - 1].text).empty()) {
                --insert;
            }
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(insert), entry);
        }
    }

    std::string data;
    for (const std::string& line : out) {
        data += line;
        data += '\n';
    }
    return ReplaceFile(path, data);
}

}  // namespace morvik::settings
