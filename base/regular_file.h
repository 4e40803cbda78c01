#pragma once

#include <sys/stat.h>

#include <string>

#include "base/posix_io.h"

namespace morvik::base {

// What OpenRegularFile gives for anything but a regular file (a directory, a FIFO, a device,
// a socket); never an errno value.
inline constexpr int kNotRegularFile = -1;

// Opens the file at path that a command reads (with flags O_RDONLY or O_RDWR), only when it
// is a regular file. What is plainly no regular file is refused before it is opened, since
// opening a device can do something by itself (a tape rewinds, a watchdog starts). The open
// itself does not wait (O_NONBLOCK: a FIFO would wait for a writer) and never makes a terminal
// the controlling one; the descriptor is checked again, since the path may have been replaced
// after the first look, and only then becomes blocking. 0 with fd and st filled in,
// kNotRegularFile, or an errno value.
int OpenRegularFile(const std::string& path, int flags, UniqueFd& fd, struct stat& st);

}  // namespace morvik::base
