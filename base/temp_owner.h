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

// Removes from directory every file or directory (with its content) that is the current
// user's and whose name IsStaleTemporaryName accepts; symbolic links are never followed.
// What cannot be removed is left for a later run. Returns how many entries went.
int RemoveStaleTemporaries(const std::string& directory, std::string_view prefix);

}  // namespace morvik::base
