#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "archiver/lha_header.h"

namespace morvik::archiver {

// The stored name of a member in UTF-8, reduced to its last path component ('/' separates,
// and so does '\' in names from MS-DOS and Windows tools). The character set comes from extended
// header 0x46 when present; otherwise a name from an MS-DOS/Windows tool (OS 'M', or level 0, which
// has no OS ID) that is not valid UTF-8 is read as Shift-JIS (CP932), the set Japanese Windows
// tools write. Anything else is kept as its bytes.
std::string BareMemberName(const MemberHeader& header);

// True for a name that is safe to create inside a directory: not empty, not "." or "..",
// and without '/' or NUL.
bool IsSafeBareName(const std::string& name);

// True when a stored member has exactly this bare name (and no directory part), the rule
// for replacing a member when adding a file of the same name. Case matters.
bool MemberHasName(const MemberHeader& header, std::span<const std::uint8_t> name);

}  // namespace morvik::archiver
