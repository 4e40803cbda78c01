#pragma once

// Private to files/: the encrypting batch inside one run.

#include <string>
#include <vector>

#include "files/shared_steps.h"

namespace morvik::files {

// Encrypts paths by the options' rules, counting what became of them in report.
void RunEncryptBatch(SharedSteps& run, const EncryptBatchOptions& options,
                     const std::vector<std::string>& paths, BatchReport& report);

}  // namespace morvik::files
