#pragma once

// One run of a command or a batch: what the menu commands and the batches share. Private to
// files/.

#include <functional>
#include <string>

#include "base/temp_owner.h"
#include "files/file_commands.h"
#include "files/restore_step.h"
#include "files/temp_archive.h"

namespace morvik::files {

// What became of one item (a file, or the one archive).
enum class ItemOutcome {
    kDone,
    kRefused,  // refused or skipped with a notice; the batch goes on
    kStop,     // the batch goes no further (a write failed, the person cancelled)
};

class SharedSteps {
  public:
    explicit SharedSteps(const CommandServices& services)
        : ui(services.ui),
          archiver(services.archiver),
          profile(services.profile),
          owner_code(services.owner_code),
          stop(services.stop),
          buffer_size(services.buffer_size) {
        // Each run cleans the directories it writes into of what killed runs left there.
        base::ForgetCleanedDirectories();
    }

    // Throws Stopped when a stop was asked for.
    void CheckStop() const { ThrowIfStopped(stop); }

    // Runs the recipient dialog until it ends with a code that can key a file (a code that
    // cannot gets a notice and the dialog again, with the code kept for correction). false
    // when the person cancels.
    bool AskRecipientCode(RecipientDialogData& dialog);
    // The owner's code from the settings, read now; empty after its notice when there is none
    // or it cannot key a file.
    std::string OwnerCodeFromSettings();
    // Applies a delete rule to path. The file just written from it is flushed to stable
    // storage first, so that no crash can lose both; an archive that holds it is marked as
    // holding the only copy before the file goes, so that nothing the person's answer or the
    // window does afterwards can have it removed. true when the file was deleted.
    bool ApplyDeleteRule(DeleteRule rule, const std::string& path, const std::string& just_written,
                         TempArchive* holder = nullptr);
    // Adds file to archive. false, after a notice with the archiver's reason, when that failed.
    bool AddToArchive(const std::string& archive, const std::string& file);
    // Unpacks a restored archive into directory; the archive goes once every member is out.
    // false after the failure notice (the archive then stays).
    bool ExtractRestored(const RestoreStepResult& restored, const std::string& directory);

    // Encrypts item_file (shown in texts as shown) into output_dir under the name made from
    // output_name with the extension AN, storing the last component of shown. An item that is
    // itself an encrypted file (or missing) is refused with its notice.
    ItemOutcome EncryptItem(const std::string& item_file, const std::string& shown,
                            const std::string& output_dir, const std::string& output_name,
                            const std::string& code, std::string* output_path = nullptr);

    // A stop is seen by the streams of the steps and the archiver (through their progress
    // reports), between items, and by the person's side, which stops waiting for answers.
    UserInterface& ui;
    ArchiverPort& archiver;
    const settings::Profile& profile;
    const std::string& owner_code;
    const StopToken* stop;
    std::size_t buffer_size;
};

// Runs a command's body: a failure it does not handle ends it with one message, and a stop ends
// it quietly. The body's objects (its temporary archive) are gone by then.
// false when the body did not return normally.
bool RunReportingFailures(UserInterface& ui, const std::function<void()>& body);

}  // namespace morvik::files
