#pragma once

#include <string>
#include <string_view>

namespace morvik::base {

// Temporaries that the program leaves in a directory while it works carry their owner in
// their name: a prefix, "<host>-<pid>-" and a random part. A later run can then tell a
// temporary whose process is gone (killed, crashed, the machine lost power) from one that a
// running process still writes, on this host or on another one sharing the directory.

// The prefix of the hidden temporaries beside outputs and settings files.
inline constexpr std::string_view kHiddenTempPrefix = ".morvik-";

// "<host>-<pid>-" for this process; the host name is cut to letters, digits, '.' and '-'.
std::string OwnerTag();

// prefix + OwnerTag() + a random part of 12 hexadecimal digits.
std::string NewTemporaryName(std::string_view prefix);

// Whether name is prefix + an owner tag + a random part whose owner is a process of this host
// that no longer exists. A process that exists but belongs to someone else counts as alive.
bool IsStaleTemporaryName(std::string_view name, std::string_view prefix);

// Whether a file of this name could be taken for a hidden temporary: every name that starts
// with kHiddenTempPrefix is kept for them. Nothing the program restores or extracts gets such
// a name, so that a later run's cleanup can never take a person's file for one.
bool IsReservedForTemporaries(std::string_view name);

// What a prefix's temporaries are: hidden temporaries are files, private directories are
// directories; an entry of the other kind is not ours, whatever its name.
enum class TemporaryKind { kFile, kDirectory, kEither };

// Removes from directory every entry of that kind (a directory with its content) that is the
// current user's, lies on the directory's own file system, and whose name IsStaleTemporaryName
// accepts; a file must have no other name (one link), and symbolic links are never followed.
// What cannot be removed is left for a later run. Returns how many entries went.
int RemoveStaleTemporaries(const std::string& directory, std::string_view prefix,
                           TemporaryKind kind = TemporaryKind::kEither);

// Removes the stale hidden temporaries (files of kHiddenTempPrefix) from directory the first
// time that this process writes into it since the last ForgetCleanedDirectories, so that a
// batch of many files into one directory reads it once. Every output, extraction and new
// archive calls it for its directory. A directory asked for by the same name as the time
// before is taken to be the one cleaned then, without looking.
void RemoveStaleHiddenTemporariesOnce(const std::string& directory);

// Makes the next write into each directory clean it again; a command run starts with it, so
// that a long-running program cleans what other programs left meanwhile.
void ForgetCleanedDirectories();

}  // namespace morvik::base
