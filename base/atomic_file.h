#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/posix_io.h"

namespace morvik::base {

// A new file that has no name of its own until it is complete: an unnamed file (O_TMPFILE),
// or, where the file system has none, a hidden temporary named after its owner (temp_owner.h)
// in the same directory. Link gives it its name and never replaces anything there. A file
// that is never linked disappears: closed unnamed, or its hidden name removed, also when the
// process is ended by a signal (cleanup_registry.h). After a SIGKILL only a hidden temporary
// can remain, and the next run that writes into its directory removes it.
class NewFile {
  public:
    NewFile() = default;
    ~NewFile() { Discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Opens a new file for writing in directory ("" for the current one) with mode (narrowed
    // by the umask). 0, or an errno value.
    int Open(const std::string& directory, mode_t mode = 0666);

    int fd() const { return fd_.get(); }

    // Checks that what was written has reached the file (close reports late write errors, for
    // instance on network file systems; a duplicate is closed, so the file stays open), then
    // gives it name, a bare name in its directory. 0; EEXIST when something of that name
    // exists, and the file stays unnamed and open, so that another name can be tried; any
    // other errno value when the file could not be checked or named.
    int Link(const std::string& name);

    // Closes a linked file. 0, or close's errno value.
    int Close();

    // Closes the file and removes it unless it was linked.
    void Discard();

  private:
    std::string directory_;
    UniqueFd dir_fd_;
    UniqueFd fd_;
    std::string temp_name_;  // only for the hidden form
    bool linked_ = false;
};

// Creates a hidden temporary of this process (temp_owner.h), opened for writing, in dir_fd,
// which is directory ("" for the current one); its bare name goes to name. The name is
// registered for removal on a signal (cleanup_registry.h) before the file exists, so that a
// signal never leaves it behind; whoever renames or removes it unregisters it
// (UnregisterFromCleanup with InDirectory(directory, name)). 0, or an errno value.
int CreateHiddenTemporary(int dir_fd, const std::string& directory, mode_t mode, std::string& name,
                          UniqueFd& fd);

// directory ("" for the current one) and a bare name in it, as one path.
std::string InDirectory(const std::string& directory, const std::string& name);

// Renames from to to, both relative to dir_fd (or AT_FDCWD), never over an existing file:
// RENAME_NOREPLACE, or where the file system has none, a link and the removal of from. 0, or
// an errno value (EEXIST when to exists).
int RenameNoReplace(int dir_fd, const std::string& from, const std::string& to);

// Replaces the file at path by one holding data, so that a reader, a crash or a kill sees
// either the old file or the new one, never a mixture. The new file keeps the old one's
// permissions (0600 when there was none) and reaches stable storage before the rename. False
// with errno set when it failed; the old file is then unchanged.
bool ReplaceFileContents(const std::string& path, std::string_view data);

}  // namespace morvik::base
