#pragma once

#include <string>

namespace morvik::files {

// Whether anything of that name exists: a file, a directory or any other entry, a dangling
// symbolic link included. Throws FileError when the answer cannot be known (for example a
// directory on the way cannot be searched).
bool PathExists(const std::string& path);

// True when the file is an encrypted file (its first 13 bytes are the check string's first
// part), or when nothing of that name exists. False for any other file. An entry that exists
// but cannot be read throws FileError naming the path and the system's reason.
bool IsEncryptedFile(const std::string& path);

// True when the file is an LHA archive (bytes 2 to 4 are "-lh"), or when nothing of that name
// exists. False for any other file. An unreadable entry throws FileError.
bool IsLhaArchive(const std::string& path);

// IsLhaArchive(path) || IsEncryptedFile(path), with one look at the file: what every input of
// a packing command is asked before it goes into an archive.
bool IsLhaArchiveOrEncrypted(const std::string& path);

}  // namespace morvik::files
