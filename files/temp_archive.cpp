#include "files/temp_archive.h"

#include <unistd.h>

#include "files/output_file.h"

namespace morvik::files {

TempArchive::~TempArchive() {
    if (!removed_ && !keep_) {
        ::unlink(path_.c_str());  // what this command made and nobody needs; failure is harmless
    }
}

void TempArchive::RemoveEncrypted() {
    removed_ = true;
    RemoveFile(path_);
}

}  // namespace morvik::files
