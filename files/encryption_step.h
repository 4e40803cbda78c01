#pragma once

#include <cstddef>
#include <string>

#include "files/block_stream.h"
#include "files/output_file.h"
#include "files/stop_token.h"
#include "files/user_interface.h"

namespace morvik::files {

struct EncryptionStepArgs {
    std::string item_path;    // the file that is read
    std::string output_path;  // as first built; made unique before the file is created
    std::string code;         // the key: a code that IsUsableCode accepts
    std::string stored_name;  // the name kept in the header, as the file system holds it
    std::string status_text;
    // Checked at every progress report of the stream: a stop ends the step there.
    const StopToken* stop = nullptr;
};

enum class StepOutcome {
    kDone,
    // Refused with a notice before anything was created.
    kRefused,
    // A write failed: the notice was shown, the partial output removed and the quit asked for.
    kWriteFailed,
};

// How a step ends once it tried to keep its output: kDone when the output was kept, or
// kWriteFailed after the write-error notice, with the partial output removed and the quit
// asked for.
StepOutcome FinishOutput(bool kept, OutputFile& output, UserInterface& ui);

struct EncryptionStepResult {
    StepOutcome outcome = StepOutcome::kRefused;
    std::string output_path;  // the file created, after MakeUniqueOutputName
};

// Writes one encrypted file: the header with the check string and the stored name, then the
// item's data in transformed blocks. File errors other than writes of the output throw
// FileError, leaving nothing half-written.
EncryptionStepResult RunEncryptionStep(const EncryptionStepArgs& args, UserInterface& ui,
                                       std::size_t buffer_size = kDefaultStreamBuffer);

}  // namespace morvik::files
