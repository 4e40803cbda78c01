#pragma once

#include <string>
#include <vector>

namespace morvik::bench {

// What one run of a program cost, as the kernel accounts it for that child alone.
struct ChildCost {
    int exit_code = -1;
    double wall_seconds = 0;
    double user_seconds = 0;
    double system_seconds = 0;
    long peak_rss_kib = 0;
};

// Runs argv[0] with its arguments, standard input from stdin_path (or /dev/null), standard
// output to /dev/null and standard error to stderr_path (or /dev/null), and waits for it.
ChildCost RunChild(const std::vector<std::string>& argv, const std::string& stdin_path = "",
                   const std::string& stderr_path = "");

}  // namespace morvik::bench
