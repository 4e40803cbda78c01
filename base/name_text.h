#pragma once

#include <string>
#include <string_view>

namespace morvik::base {

// The text of a file name that another program stored, in whatever encoding its platform
// used: the bytes themselves when they are valid UTF-8 (this platform's names, and every name
// that is plain ASCII), else their UTF-8 conversion when they are valid CP932 (the original
// platform's code page), else the bytes unchanged. Rules that cut a name at a separator must
// be applied to the result, where a CP932 trail byte 0x5C can no longer pass for a backslash.
std::string NameTextFromStored(std::string_view bytes);

}  // namespace morvik::base
