#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "archiver/lha_header.h"

namespace morvik::archiver {

// The stored name of a member in UTF-8, reduced to its last path component ('/' separates,
// and so does '\' in the name field of level-0/1 headers and in names from MS-DOS and Windows
// tools). The character set comes from extended header 0x46 when present. Otherwise a name
// that is valid UTF-8 stays as it is, and one that is not is read as Shift-JIS (CP932),
// whatever the level and OS ID: Japanese Windows tools write it, and so do Java tools that mark
// their headers as generic (OS ID 0). A name that is neither is kept as its bytes.
std::string BareMemberName(const MemberHeader& header);

// The member's whole stored path (directory part included) in UTF-8 as far as it converts, with
// control characters shown as '?': the name to show a person in a reason, as the archive
// stores it.
std::string StoredMemberName(const MemberHeader& header);

// True for a name that is safe to create inside a directory: not empty, not "." or "..",
// and without '/' or NUL.
bool IsSafeBareName(const std::string& name);

// True when a stored member has exactly this bare name (and no directory part), the rule
// for replacing a member when adding a file of the same name. Case matters.
bool MemberHasName(const MemberHeader& header, std::span<const std::uint8_t> name);

}  // namespace morvik::archiver
