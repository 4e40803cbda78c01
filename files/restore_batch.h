#pragma once

// Private to files/: the restoring batch inside one run, and the restore of one file that the
// batch and the menu command share.

#include <string>
#include <vector>

#include "files/shared_steps.h"

namespace morvik::files {

// Restores path by the options' rules: the restore step, the delete rule on the encrypted file,
// and the extraction of a restored archive. kDone once the file is restored; a failed
// extraction (reported, the archive kept) sets *extraction_failed. A file that is not a
// regular file throws NotRegularFileError; other file errors throw FileError.
ItemOutcome RestoreOne(SharedSteps& run, const RestoreBatchOptions& options,
                       const std::string& path, bool* extraction_failed = nullptr);

// Restores paths by the options' rules, counting what became of them in report.
void RunRestoreBatch(SharedSteps& run, const RestoreBatchOptions& options,
                     const std::vector<std::string>& paths, BatchReport& report);

}  // namespace morvik::files
