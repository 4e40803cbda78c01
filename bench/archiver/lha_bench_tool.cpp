// The archiver's two calls as a program, so that the benchmarks can time them and measure
// their peak memory exactly like the other tools': lha_bench_tool a ARCHIVE FILE... (one
// AddFile per file, in order, into the one archive, the files packed ahead as vembra-cli's
// --compress-all packs them), or lha_bench_tool e ARCHIVE DIRECTORY.

#include <cstdio>
#include <string>
#include <vector>

#include "archiver/add_ahead.h"
#include "archiver/layout_memory.h"
#include "archiver/lha_archiver.h"

int main(int argc, char** argv) {
    const std::string command = argc >= 2 ? argv[1] : "";
    if (argc < 4 || (command != "a" && command != "e") || (command == "e" && argc != 4)) {
        std::fprintf(stderr, "usage: %s a ARCHIVE FILE... | e ARCHIVE DIRECTORY\n", argv[0]);
        return 2;
    }
    if (command == "e") {
        const morvik::archiver::ArchiveResult r = morvik::archiver::ExtractAll(argv[2], argv[3]);
        if (!r.ok()) {
            std::fprintf(stderr, "%s\n", r.reason.c_str());
        }
        return r.status;
    }
    morvik::archiver::AddAhead ahead(std::vector<std::string>(argv + 3, argv + argc));
    morvik::archiver::LayoutMemory layouts;
    for (int i = 3; i < argc; ++i) {
        const morvik::archiver::ArchiveResult r =
            morvik::archiver::AddFile(argv[2], argv[i], {}, &ahead, &layouts);
        if (!r.ok()) {
            std::fprintf(stderr, "%s\n", r.reason.c_str());
            return r.status;
        }
    }
    return 0;
}
