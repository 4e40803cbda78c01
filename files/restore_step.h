#pragma once

#include <cstddef>
#include <string>

#include "files/block_stream.h"
#include "files/encryption_step.h"
#include "files/user_interface.h"

namespace morvik::files {

struct RestoreStepArgs {
    std::string item_path;  // the encrypted file
    // Where the restored file is created and how its path is shown: with a directory the
    // output is directory/name; without one (the drop batch) it is the bare name, created in
    // current_directory.
    std::string directory;
    std::string current_directory;
    std::string code;  // the owner's code
    std::string status_text;
    // Checked at every progress report of the stream: a stop ends the step there.
    const StopToken* stop = nullptr;
};

struct RestoreStepResult {
    StepOutcome outcome = StepOutcome::kRefused;
    std::string output_path;  // as the commands show it: directory/name, or the bare name
    std::string output_file;  // the file created
};

// Restores one encrypted file: checks that its header was written for code, recovers the
// stored name (as a bare name only), refuses an existing target, and writes the data
// transformed back. File errors other than writes of the output throw FileError, leaving
// nothing half-written.
RestoreStepResult RunRestoreStep(const RestoreStepArgs& args, UserInterface& ui,
                                 std::size_t buffer_size = kDefaultStreamBuffer);

// The name that the restore uses for the bytes of a stored name: their text (UTF-8, or CP932
// converted to UTF-8, else the bytes as they are; base::NameTextFromStored), of which only what
// follows the last '\', '/' or ':' character.
std::string BareStoredName(std::string_view stored_name);

}  // namespace morvik::files
