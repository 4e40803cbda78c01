#pragma once

// One run of a file command or of a drop: the pieces that the single-file pipelines and the
// drop batches share. Private to files/.

#include <string>
#include <vector>

#include "files/file_commands.h"
#include "files/restore_step.h"
#include "files/wait_cursor.h"

namespace morvik::files {

class FileCommands::Run {
  public:
    explicit Run(FileCommands& commands)
        : state(commands.state_),
          ui(commands.ui_),
          profile(commands.profile_),
          archiver(commands.archiver_),
          buffer_size(commands.buffer_size_),
          wait(commands.ui_) {}

    void EncryptCommand(Job job);
    void RestoreCommand();
    void EncryptDrop(Job job, const std::vector<std::string>& paths);
    void RestoreDrop(const std::vector<std::string>& paths);

    // Runs the recipient dialog until it ends with a code that can key a file (a code that
    // cannot gets a notice and the dialog again, with the code kept for correction). false
    // when the person cancels.
    bool AskRecipientCode(RecipientDialogData& dialog);
    // The owner's code from the settings, read now; empty after its notice when there is none
    // or it cannot key a file.
    std::string OwnerCodeFromSettings();
    // Applies a delete rule (0 keep, 1 delete, 2 ask) to path. The file just written from it
    // is flushed to stable storage first, so that no crash can lose both. true when the file
    // was deleted.
    bool ApplyDeleteRule(int rule, const std::string& path, const std::string& just_written);
    // Adds file to archive. false, after a notice with the archiver's reason, when that failed.
    bool AddToArchive(const std::string& archive, const std::string& file);
    // Extracts a restored archive into the working directory read afresh from the path label,
    // and removes it once every member is out.
    void ExtractRestored(const RestoreStepResult& restored);

    MainFrameState& state;
    UserInterface& ui;
    const settings::Profile& profile;
    ArchiverPort& archiver;
    std::size_t buffer_size;
    WaitCursor wait;
};

}  // namespace morvik::files
