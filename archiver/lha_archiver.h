#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace morvik::archiver {

// Why a call failed; ArchiveResult::status carries one of these values (0 is success).
enum class ArchiveStatus : int {
    kOk = 0,
    kBadInput = 1,       // the file to add or the target directory cannot be used
    kBadArchive = 2,     // the archive is damaged, not an LHA archive, or uses an unknown method
    kWriteFailed = 3,    // reading or writing failed (disk full, permissions, I/O error)
    kNotAllWritten = 4,  // extraction left out at least one member (refused, exists, bad CRC)
};

// The outcome of an archiver call: status 0 on success, otherwise non-zero with a reason
// that names what failed and why, ready to be shown to the person.
struct ArchiveResult {
    int status = 0;
    std::string reason;

    bool ok() const { return status == 0; }
};

// Called now and then during long work with the bytes done so far and the total.
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

class AddAhead;
class LayoutMemory;

// Adds the file at file_path to the LHA archive at archive_path under the file's bare name,
// creating the archive when it is missing or extending it (a member of the same name is
// replaced). A failure leaves an existing archive as it was, and so does an exception thrown
// by progress (the way to stop an add), which then reaches the caller. A new archive appears
// under its name only once complete; an existing one is extended in place, in time that
// grows with the new file, not with the archive (replacing a member rewrites it through a
// temporary file and a rename). Only a replacement is flushed to stable storage: flush the
// archive before deleting an original that went into it. With ahead (add_ahead.h), the file's
// content may come packed beforehand; the archive comes out the same. With layouts
// (layout_memory.h), an add trusts what the previous add to the same, unchanged archive
// found of it instead of reading every header again; the archive comes out the same.
ArchiveResult AddFile(const std::string& archive_path, const std::string& file_path,
                      const Progress& progress = {}, AddAhead* ahead = nullptr,
                      LayoutMemory* layouts = nullptr);

struct ExtractOptions {
    // Remove the archive once every member has been written and is on stable storage. Only
    // on full success: after any failure the archive stays. A member whose name is the
    // archive's own name in the directory takes the archive's place in one rename, so that
    // the name always holds one of the two, also when naming fails or the process is killed.
    bool remove_archive = false;
};

// Extracts every member of the archive under its bare name into directory, never outside it
// and never over an existing file, checking each member's CRC. Folder entries are skipped
// (extraction is flat). Members get their names only once all of them are on stable storage,
// so no half-written file ever carries a member's name. Succeeds only when every member was
// written. An exception thrown by progress (a person's "stop") removes every unnamed member,
// keeps the archive, and propagates to the caller.
ArchiveResult ExtractAll(const std::string& archive_path, const std::string& directory,
                         const Progress& progress = {}, const ExtractOptions& options = {});

// Removes the hidden temporaries that a run writing into directory left behind when its
// process was killed, keeping those of processes that are still running. Extraction does it
// itself, once per directory and command run (base/temp_owner.h).
void RemoveStaleTemporaries(const std::string& directory);

}  // namespace morvik::archiver
