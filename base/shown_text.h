#pragma once

#include <string>
#include <string_view>

namespace morvik::base {

// Text from outside (a file name, a path, a code as typed) made safe to show: valid UTF-8
// stays as it is, so a Japanese name reads as itself. Bytes that are not UTF-8 become "\xNN",
// C0 controls and DEL "\xNN", C1 controls "\u00NN", so that no name can move a terminal's
// cursor, rewrite a line or forge one. The escapes are printable ASCII: escaping twice changes
// nothing.
std::string ShownText(std::string_view text);

// The same for text made of lines: line breaks stay, everything else is escaped as above.
std::string ShownLines(std::string_view text);

}  // namespace morvik::base
