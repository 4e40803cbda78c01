// The desktop program's entries: the three file commands of the menu with drag-and-drop mode
// off, and the drops, which run the batches with the choices the desktop program makes.

#include "files/menu_commands.h"

#include "files/encrypt_one.h"
#include "files/file_error.h"
#include "files/file_tests.h"
#include "files/input_checks.h"
#include "files/messages.h"
#include "files/paths.h"
#include "files/restore_batch.h"
#include "files/shared_steps.h"

namespace morvik::files {

// Encrypts one file chosen in the file dialog, for a recipient or for the owner.
void EncryptChosenFile(SharedSteps& run, EncryptJob job, const CommandOptions& options,
                       const CommandPlaces& places) {
    UserInterface& ui = run.ui;
    std::string code;
    if (job == EncryptJob::kSimple) {
        code = run.OwnerCodeFromSettings();
        if (code.empty()) {
            return;
        }
    }
    const std::optional<std::string> chosen = ui.OpenFile(
        job == EncryptJob::kRecipient ? FileToOpen::kToEncrypt : FileToOpen::kToSimpleEncrypt,
        places.work_dir);
    if (!chosen) {
        return;
    }
    const std::string& full_path = *chosen;
    try {
        CheckRegularInput(full_path);
    } catch (const NotRegularFileError& error) {
        ui.Notice(error.reason());
        return;
    }

    if (job == EncryptJob::kRecipient) {
        if (IsEncryptedFile(full_path)) {
            ui.Notice(FormatMessage(kEncryptionCancelled, {full_path}));
            return;
        }
        RecipientDialogData dialog;
        dialog.file_name = full_path;
        if (!run.AskRecipientCode(dialog)) {
            return;
        }
        code = dialog.code;
    }

    // The output goes to the working directory; an archive is packed next to the chosen file.
    OneFileEncryption how;
    how.output_dir = places.work_dir;
    how.archive_dir = DirectoryOf(full_path);
    how.delete_rule = job == EncryptJob::kSimple ? options.delete_original : DeleteRule::kKeep;
    how.existing_archive_question = ExistingArchiveQuestion::kBeforePacking;
    how.delete_original = DeleteOriginal::kAfterEncrypting;
    const ItemOutcome outcome =
        options.lha_compress
            ? PackAndEncryptOne(run, how, full_path, [&] { return std::optional(code); })
            : EncryptOneAsIs(run, how, full_path, code);
    if (outcome == ItemOutcome::kDone) {
        ui.SetStatus("");
    }
}

// How the desktop program restores. Both unpack restored archives into the working directory
// and apply the delete rule to the encrypted files; the menu command writes into the working
// directory and shows full paths, a drop writes into the current directory under bare names.
RestoreBatchOptions DesktopRestore(const CommandOptions& options, const CommandPlaces& places,
                                   RestoreFrom from) {
    RestoreBatchOptions restore;
    restore.output_dir = from == RestoreFrom::kMenu ? places.work_dir : places.current_dir;
    restore.show_output_dir = from == RestoreFrom::kMenu;
    restore.extract = options.lha_extract;
    restore.extract_dir = places.work_dir;
    restore.delete_rule = options.delete_encrypted;
    restore.status_suffix = from == RestoreFrom::kMenu ? kRestoring : kProcessing;
    return restore;
}

void RestoreChosenFile(SharedSteps& run, const CommandOptions& options,
                       const CommandPlaces& places) {
    const std::optional<std::string> chosen =
        run.ui.OpenFile(FileToOpen::kToRestore, places.work_dir);
    if (!chosen) {
        return;
    }
    const RestoreBatchOptions restore = DesktopRestore(options, places, RestoreFrom::kMenu);
    try {
        if (RestoreOne(run, restore, *chosen) == ItemOutcome::kDone) {
            run.ui.SetStatus("");
        }
    } catch (const NotRegularFileError& error) {
        run.ui.Notice(error.reason());
    }
}

namespace {

Packing DropPacking(const CommandOptions& options) {
    if (!options.lha_compress) {
        return Packing::kNone;
    }
    switch (options.lha_mode) {
        case LhaMode::kArchiveEach:
            return Packing::kArchiveEach;
        case LhaMode::kOneArchive:
            return Packing::kOneArchive;
    }
    return Packing::kNone;  // a hand-edited mode packs nothing
}

}  // namespace

EncryptBatchOptions DropEncryptOptions(DropMode mode, const CommandOptions& options,
                                       const CommandPlaces& places) {
    EncryptBatchOptions encrypt;
    encrypt.job = mode == DropMode::kEncrypt ? EncryptJob::kRecipient : EncryptJob::kSimple;
    encrypt.packing = DropPacking(options);
    encrypt.output_dir = places.current_dir;
    encrypt.archive_dir = places.current_dir;
    encrypt.delete_rule =
        mode == DropMode::kSimpleEncrypt ? options.delete_original : DeleteRule::kKeep;
    return encrypt;
}

}  // namespace morvik::files
