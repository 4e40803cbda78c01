#pragma once

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace morvik::testing {

// One fault for tests/support/fault_shim.cpp (its comment says what each field does).
struct Fault {
    std::string call = {};  // empty: no failing call (for instance only no_tmpfile)
    long nth = 1;           // the matching call that fails, from 1
    bool all = false;       // that call and every later one fail
    int error = EIO;
    std::string path = {};  // only calls on paths that contain this count
    bool no_tmpfile = false;
    bool zero = false;  // the failing write, pwrite or read returns 0 instead
    bool kill = false;  // the process is killed at the failing call instead
};

// The shared library to preload: under AddressSanitizer the sanitizer's run-time library must
// come first, and the test itself, built the same way, shows where it is.
inline std::string PreloadList(const std::string& shim) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t at = line.find('/');
        if (at != std::string::npos && line.find("/libasan.so", at) != std::string::npos) {
            return line.substr(at) + ":" + shim;
        }
    }
    return shim;
}

// The environment entries that load the shim with fault; every injected fault adds a line to
// report_path.
inline std::vector<std::string> FaultEnvironment(const Fault& fault,
                                                 const std::string& report_path) {
    return {"LD_PRELOAD=" + PreloadList(MORVIK_FAULT_SHIM_PATH),
            "MORVIK_FAULT_CALL=" + fault.call,
            "MORVIK_FAULT_NTH=" + std::to_string(fault.nth),
            std::string("MORVIK_FAULT_ALL=") + (fault.all ? "1" : "0"),
            "MORVIK_FAULT_ERRNO=" + std::to_string(fault.error),
            "MORVIK_FAULT_PATH=" + fault.path,
            std::string("MORVIK_FAULT_NO_TMPFILE=") + (fault.no_tmpfile ? "1" : "0"),
            std::string("MORVIK_FAULT_ZERO=") + (fault.zero ? "1" : "0"),
            std::string("MORVIK_FAULT_KILL=") + (fault.kill ? "1" : "0"),
            "MORVIK_FAULT_REPORT=" + report_path};
}

// Runs one test of the running test program (its full name, which may be a DISABLED_ one)
// in a child process that meets fault: the way for a test of code that runs in process to
// see a system call fail. The child knows itself by InFaultChild(); exit status 0 means the
// test passed there.
inline ProgramResult RunTestInChild(const std::string& test_name, const Fault& fault,
                                    const std::string& report_path,
                                    const std::vector<std::string>& extra_env = {}) {
    std::vector<std::string> env = FaultEnvironment(fault, report_path);
    env.push_back("MORVIK_FAULT_CHILD=1");
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    return RunProgram("/proc/self/exe",
                      {"--gtest_filter=" + test_name, "--gtest_also_run_disabled_tests"}, "", "",
                      env);
}

// Whether this process is such a child.
inline bool InFaultChild() {
    const char* child = std::getenv("MORVIK_FAULT_CHILD");
    return child != nullptr && std::string(child) == "1";
}

// How many faults the shim injected, from its report.
inline int InjectedFaults(const std::string& report_path) {
    std::ifstream report(report_path);
    int lines = 0;
    for (std::string line; std::getline(report, line);) {
        ++lines;
    }
    return lines;
}

}  // namespace morvik::testing
