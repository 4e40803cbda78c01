#pragma once

#include <string>
#include <string_view>

namespace morvik::settings {

// The project's INI reader and writer, with the semantics of the classic private profile
// functions: section and key names match without regard to (ASCII) case, the first matching
// section and key win, blanks around names and values are ignored, lines starting with ';'
// are comments. Nothing is cached.

// The outcome of a write. Marked [[nodiscard]]: a write that failed without anybody hearing
// of it once let a registration "succeed" that stored nothing.
struct [[nodiscard]] WriteResult {
    bool ok = true;
    // Why the write failed, in the system's words ("Permission denied"); empty when ok.
    std::string reason;
};

// The outcome of reading one key.
struct [[nodiscard]] ReadResult {
    enum class Status {
        kFound,    // value holds the key's value
        kMissing,  // the file, its section or the key does not exist
        kFailed,   // the file exists but cannot be read; reason says why
    };
    Status status = Status::kMissing;
    std::string value;
    std::string reason;

    bool failed() const { return status == Status::kFailed; }
};

// The value of key in section. Only a file that does not exist (ENOENT) counts as missing;
// a file that exists but cannot be opened or read (EACCES, EIO, a directory, a FIFO...) is a
// failure, so that nobody mistakes it for an empty file.
ReadResult ReadIniValue(const std::string& path, std::string_view section, std::string_view key);

// Sets key in section to value: replaces the key's line where it stands, or appends the key
// at the end of its section, or appends the section at the end of the file; every other line
// stays as it was. The file and its directory are created when missing. The new content is
// written to a temporary file in the same directory and renamed over the old one, so a
// failure never leaves a half-written file. A section, key or value holding a line end is
// refused (it would write lines of its own), and so is every write to a file that exists but
// cannot be read, or that nobody may write (0444): nothing is written then. A path that is a
// symbolic link is written through the link: the file it points to gets the new content.
// Writers of one file, in this process or in others, take turns: each holds an advisory lock
// on "<file>.lock" beside it from reading to renaming, so no write loses another's key; a write
// that cannot have the lock within a few seconds fails and says so.
WriteResult WriteIniValue(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view value);

}  // namespace morvik::settings
