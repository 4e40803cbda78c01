/*
 * Reads the kernel's page_reporting module parameters from sysfs, once as a sorted one-line
 * summary and once as a single parsed counter. Both paths go through FirstLine, and a missing
 * directory or unreadable file gives an empty result. Nothing is cached, so a later ReportedKib
 * call sees the counter as it then stands.
 */
#include "page_reporting.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

namespace morvik::bench {

namespace {

constexpr const char* kParameters = "/sys/module/page_reporting/parameters";
// Counters, not settings: the count of KiB is reported on its own, the others say nothing
// about a run.
constexpr const char* kCounters[] = {"reported_kib", "passes", "walked"};

std::optional<std::string> FirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return std::nullopt;
    }
    return line;
}

}  // namespace

std::string PageReportingSettings() {
    std::error_code error;
    std::vector<std::string> settings;
    // Given an error code, the constructor turns a missing directory into an end iterator, so the
    // loop is skipped.
    for (const auto& entry : std::filesystem::directory_iterator(kParameters, error)) {
        const std::string name = entry.path().filename().string();
        if (std::find(std::begin(kCounters), std::end(kCounters), name) != std::end(kCounters)) {
            continue;
        }
        if (const std::optional<std::string> value = FirstLine(entry.path())) {
            settings.push_back(name + "=" + *value);
        }
    }
    // Directory order is unspecified; sorting gives equal settings the same text in each run.
    std::sort(settings.begin(), settings.end());
    std::string joined;
    for (const std::string& setting : settings) {
        joined += (joined.empty() ? "" : " ") + setting;
    }
    return joined;
}

std::optional<std::uint64_t> ReportedKib() {
    const std::optional<std::string> line =
        FirstLine(std::filesystem::path(kParameters) / "reported_kib");
    std::uint64_t kib = 0;
    // Text without leading digits, or a number past 64 bits, gives nullopt rather than 0.
    if (!line ||
        std::from_chars(line->data(), line->data() + line->size(), kib).ec != std::errc()) {
        return std::nullopt;
    }
    return kib;
}

}  // namespace morvik::bench
