#pragma once

#include <string>

namespace morvik::base {

// The temporaries that exist by name while the process works (hidden temporary files, private
// directories). A signal that ends the process removes them first; an ordinary end has its
// owners remove them. Paths are kept absolute, so a change of the current directory does not
// matter. Safe to use from any thread.

void RegisterForCleanup(const std::string& path);
void UnregisterFromCleanup(const std::string& path);

// Removes every registered path, directories with their content, and forgets them. Meant for
// the moment the process is about to end on a signal.
void RemoveRegisteredForCleanup();

}  // namespace morvik::base
