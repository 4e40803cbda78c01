// The archiver's two calls as a program, so that the benchmark can time them and measure
// their peak memory exactly like the other tools': lha_bench_tool a ARCHIVE FILE, or
// lha_bench_tool e ARCHIVE DIRECTORY.

#include <cstdio>
#include <string>

#include "archiver/lha_archiver.h"

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "a" && std::string(argv[1]) != "e")) {
        std::fprintf(stderr, "usage: %s a ARCHIVE FILE | e ARCHIVE DIRECTORY\n", argv[0]);
        return 2;
    }
    const morvik::archiver::ArchiveResult r = std::string(argv[1]) == "a"
                                                  ? morvik::archiver::AddFile(argv[2], argv[3])
                                                  : morvik::archiver::ExtractAll(argv[2], argv[3]);
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.reason.c_str());
    }
    return r.status;
}
