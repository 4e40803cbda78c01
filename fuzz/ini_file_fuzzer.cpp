// The INI reader and writer over an arbitrary file and an arbitrary section, key and value.
//
// Promises checked: reading never fails on any content; a write succeeds; a write followed by
// a read gives the value back (trimmed of blanks, as every read is) whenever section, key and
// value can be written as one line each; and the write leaves every other line as it was:
// the new file is the old one with the key's line replaced, or one line inserted, or the
// section header and the line appended at the end.
//
// Input: section, key and value, each up to a line break (at most 64 bytes), then the
// file's content.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "settings/ini_file.h"

namespace {

using morvik::fuzz::Promise;
namespace settings = morvik::settings;

constexpr std::string_view kBlanks = " \t\r";
constexpr std::size_t kMaxField = 64;

// The next field: bytes up to a '\n' (not included), at most kMaxField of them.
std::string TakeField(std::string_view& input) {
    const std::size_t end = std::min(input.find('\n'), std::min(input.size(), kMaxField));
    std::string field(input.substr(0, end));
    input.remove_prefix(std::min(input.size(), end + 1));
    return field;
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The file's lines without their '\n'; a last line without one counts as a line.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// Whether a name written between brackets, or before '=', reads back as itself.
bool RoundTrips(std::string_view section, std::string_view key) {
    return !HasLineBreak(section) && !HasLineBreak(key) && Trim(section) == section &&
           Trim(key) == key && section.find(']') == std::string_view::npos &&
           key.find('=') == std::string_view::npos &&
           (key.empty() || (key[0] != ';' && key[0] != '['));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string section = TakeField(input);
    const std::string key = TakeField(input);
    const std::string value = TakeField(input);
    const std::string content(input);

    morvik::fuzz::ScratchDir dir;
    const std::string path = dir / "vembra.ini";
    morvik::fuzz::WriteFile(path, content);
    // Any content can be read; the result does not matter here.
    (void)settings::ReadIniValue(path, section, key);

    const settings::WriteResult written = settings::WriteIniValue(path, section, key, value);
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        // A line break would write lines of its own into the file: refused, file unchanged.
        Promise(!written.ok, "a section, key or value with a line break is refused");
        Promise(morvik::fuzz::ReadFile(path) == content, "a refused write changes nothing");
        return 0;
    }
    if (!RoundTrips(section, key)) {
        return 0;
    }
    Promise(written.ok, "a write into a scratch directory succeeds");
    const settings::ReadResult read = settings::ReadIniValue(path, section, key);
    const bool found = read.status == settings::ReadResult::Status::kFound;
    Promise(found && read.value == Trim(value), "a written value reads back",
            morvik::fuzz::Printable(found ? read.value : std::string("(missing)")));

    const std::vector<std::string> before = Lines(content);
    const std::vector<std::string> after = Lines(morvik::fuzz::ReadFile(path));
    const std::string eol =
        !before.empty() && !before[0].empty() && before[0].back() == '\r' ? "\r" : "";
    const std::string entry = key + "=" + value + eol;
    // The first line where the two differ, and the same from the end.
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
        ++tail;
    }
    const std::size_t removed = before.size() - head - tail;
    const std::size_t added = after.size() - head - tail;
    const bool replaced = removed == 1 && added == 1 && after[head] == entry;
    const bool inserted = removed == 0 && added == 1 && after[head] == entry;
    const bool appended = removed == 0 && added == 2 && head == before.size() &&
                          after[head] == "[" + section + "]" + eol && after[head + 1] == entry;
    Promise(before == after || replaced || inserted || appended,
            "a write changes one line, adds one, or appends the section; the rest stays");
    return 0;
}
