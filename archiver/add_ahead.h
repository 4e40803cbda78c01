#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archiver/member_writer.h"

namespace morvik::archiver {

// Packs small files on background threads ahead of the AddFile calls that will add them, so
// that a batch packing many files into one archive compresses several at once while the
// archive itself is still written one member after another, in the batch's order, by the
// caller's thread. What AddFile then writes is byte for byte what it writes without this.
//
// Files are packed in the order given, at most kMaxPackedInMemory bytes each (larger ones are
// left to AddFile, whose encoder runs on several threads itself). Packed members wait in
// memory until taken; while they hold more than kHeldBytes, the threads pause. So memory
// stays under kHeldBytes plus, per thread, twice the largest file and an encoder's 1.8 MiB:
// about 52 MiB at the most with 8 threads, whatever the number of files.
//
// Threads: the processors the caller may use (affinity mask, cgroup limit), at most 8; on
// one processor none run and every file is left to AddFile.
class AddAhead {
  public:
    explicit AddAhead(std::vector<std::string> file_paths);
    AddAhead(std::vector<std::string> file_paths, unsigned threads);
    ~AddAhead();
    AddAhead(const AddAhead&) = delete;
    AddAhead& operator=(const AddAhead&) = delete;

    // The packed content of file_path, the next time it appears in the list from where the
    // last call found its file; files passed over are dropped. Waits while a thread is packing
    // it; nothing when it was not packed (or could not be). The identity fields let the
    // caller see whether the file is still the one that was read.
    struct Packed {
        PackedMember member;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        std::int64_t mtime_s = 0, mtime_ns = 0;
        std::int64_t ctime_s = 0, ctime_ns = 0;
    };
    std::optional<Packed> Take(const std::string& file_path);

    static constexpr std::size_t kHeldBytes = std::size_t{16} << 20;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace morvik::archiver
