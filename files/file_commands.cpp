/*
 * Each file command runs inside RunReportingFailures with a SharedSteps made from services_ for
 * that run alone. The three menu commands hand over to functions that ask for one file, while Drop
 * turns its mode and the desktop options into batch options and passes them to the public batch
 * methods. Those give their counts back in a BatchReport, which Drop ignores.
 */
#include "files/file_commands.h"

#include "files/encrypt_batch.h"
#include "files/menu_commands.h"
#include "files/restore_batch.h"
#include "files/shared_steps.h"

namespace morvik::files {

void FileCommands::Encrypt(const CommandOptions& options, const CommandPlaces& places) {
    RunReportingFailures(services_.ui, [&] {
        SharedSteps run(services_);
        EncryptChosenFile(run, EncryptJob::kRecipient, options, places);
    });
}

void FileCommands::SimpleEncrypt(const CommandOptions& options, const CommandPlaces& places) {
    RunReportingFailures(services_.ui, [&] {
        SharedSteps run(services_);
        EncryptChosenFile(run, EncryptJob::kSimple, options, places);
    });
}

void FileCommands::Restore(const CommandOptions& options, const CommandPlaces& places) {
    RunReportingFailures(services_.ui, [&] {
        SharedSteps run(services_);
        RestoreChosenFile(run, options, places);
    });
}

void FileCommands::Drop(DropMode mode, const CommandOptions& options, const CommandPlaces& places,
                        const std::vector<std::string>& paths) {
    switch (mode) {
        case DropMode::kRestore:
            RestoreBatch(DesktopRestore(options, places, RestoreFrom::kDrop), paths);
            return;
        // Both modes share this branch because DropEncryptOptions picks the job from mode, and
        // takes the user's delete rule for kSimpleEncrypt alone.
        case DropMode::kEncrypt:
        case DropMode::kSimpleEncrypt:
            EncryptBatch(DropEncryptOptions(mode, options, places), paths);
            return;
        case DropMode::kNone:
            return;
    }
}

// A batch that a failure or a stop ended counts as stopped, whatever it had counted so far.

BatchReport FileCommands::EncryptBatch(const EncryptBatchOptions& options,
                                       const std::vector<std::string>& paths) {
    // Declared outside the lambda and filled by reference, so counts made before a failure still
    // reach the caller.
    BatchReport report;
    if (!RunReportingFailures(services_.ui, [&] {
            SharedSteps run(services_);
            RunEncryptBatch(run, options, paths, report);
        })) {
        report.stopped = true;
    }
    return report;
}

BatchReport FileCommands::RestoreBatch(const RestoreBatchOptions& options,
                                       const std::vector<std::string>& paths) {
    BatchReport report;
    if (!RunReportingFailures(services_.ui, [&] {
            SharedSteps run(services_);
            RunRestoreBatch(run, options, paths, report);
        })) {
        // Only ever raised here, so a stop that RunRestoreBatch recorded itself is kept when the
        // run ends normally.
        report.stopped = true;
    }
    return report;
}

}  // namespace morvik::files
