// The processing of dropped files in the two encrypting modes: each file encrypted on its
// own, each packed into its own archive first, or all packed into one archive.

#include "files/command_run.h"
#include "files/encrypted_header.h"
#include "files/encryption_step.h"
#include "files/file_tests.h"
#include "files/messages.h"
#include "files/output_file.h"
#include "files/paths.h"
#include "keys/file_names.h"

namespace morvik::files {

namespace {

// What one pass of the batch encrypts: the file read, how it is shown in texts, and the name
// from which the output's name is made.
struct Item {
    std::string file;
    std::string shown;
    // In the archive-each mode this keeps the dropped file's name when file and shown switch to
    // the archive, so the output is still named after what was dropped.
    std::string name;
};

}  // namespace

// Works in two phases: the first builds the list of items, packing everything into one item when a
// single archive is wanted, and the second encrypts the items in turn. A return gives up the rest
// of the drop, while a continue skips one file; outputs already written stay.
void FileCommands::Run::EncryptDrop(Job job, const std::vector<std::string>& paths) {
    RecipientDialogData recipient;  // one for the whole drop: the code carries to the next file
    ArchiveNameDialogData archive_name_dialog;
    std::string code;
    if (job == Job::kSimple) {
        code = OwnerCodeFromSettings();
        if (code.empty()) {
            return;
        }
    }
    // Bare names of the batch live in the program's current directory.
    const std::string current = ui.CurrentDirectory();
    // Both flags are false when compression is off or the stored mode is neither 0 nor 1; a mode
    // of 5 therefore encrypts the files unpacked.
    const bool one_archive = state.m_bLhaCompress && state.m_nLhaMode == 1;
    const bool archive_each = state.m_bLhaCompress && state.m_nLhaMode == 0;

    auto ask_recipient = [&](const std::string& shown_name) {
        recipient.m_strFileName = shown_name;
        const bool ok = AskRecipientCode(recipient);
        ui.Repaint();
        if (ok) {
            code = recipient.m_strCode;
        }
        return ok;
    };

    std::vector<Item> items;
    if (one_archive) {
        if (ui.RunArchiveNameDialog(archive_name_dialog) != IDOK) {
            return;
        }
        const std::string name = keys::GetFileTitlePart(archive_name_dialog.m_strArchiveName);
        const std::string archive = JoinPath(current, name);
        // Read before the first file is added: afterwards the archive exists either way, and
        // abandon_archive could no longer tell a new one from one that held data.
        const bool existed = PathExists(archive);
        if (existed) {
            const bool go_on = ui.Question(FormatMessage(kAddAllToExistingArchive, {name}));
            ui.Repaint();
            if (!go_on) {
                return;
            }
        }
        if (job == Job::kRecipient && !ask_recipient(name)) {
            return;
        }
        // The check needs code, so it follows the dialog; it comes before packing, so that a
        // refused name leaves the archive and the dropped files untouched.
        if (CheckStoredName(code, name) != StoredNameProblem::kNone) {
            ui.Notice(FormatMessage(kNameCannotBeStored, {name}));
            return;
        }
        // Should the batch stop, what it made of the archive goes again, unless the archive
        // held something before or now holds the only copy of a deleted file.
        bool deleted_any = false;
        // For example, the first of three files is added and deleted, and the second turns out to
        // be encrypted already: deleted_any is true, so the archive stays with the first file
        // inside.
        auto abandon_archive = [&] {
            if (!existed && !deleted_any && PathExists(archive)) {
                RemoveFile(archive);
            }
            state.m_bRemoveTempArchive = false;
        };
        for (const std::string& path : paths) {
            if (IsLhaArchive(path) || IsEncryptedFile(path)) {
                ui.Notice(kBatchStopped);
                abandon_archive();
                return;
            }
            ui.SetStatus(WithSuffix(path, kCompressingSuffix));
            if (!AddToArchive(archive, path)) {
                abandon_archive();
                return;
            }
            state.m_bRemoveTempArchive = true;
            if (job == Job::kSimple) {
                // The call stands left of || so that it runs for each file; the other way round,
                // the first deletion would make deleted_any true and skip the rule for the files
                // after it.
                deleted_any =
                    ApplyDeleteRule(state.m_nDeleteOriginal, path, archive) || deleted_any;
            }
        }
        items.push_back({archive, name, name});
    } else {
        for (const std::string& path : paths) {
            items.push_back({path, path, keys::GetFileTitlePart(path)});
        }
    }

    for (Item& item : items) {
        // Packed items are not asked about here: the single archive had its dialog before packing,
        // and separate archives get theirs below, once adding to an existing one is agreed.
        if (!one_archive && !archive_each && job == Job::kRecipient && !ask_recipient(item.name)) {
            return;
        }
        if (archive_each) {
            const std::string archive_name = keys::ReplaceExtension(item.name, "LZH");
            const std::string archive = JoinPath(current, archive_name);
            if (PathExists(archive) &&
                !ui.Question(FormatMessage(kAddToExistingArchive, {archive_name}))) {
                ui.Notice(WithSuffix(item.file, kEncryptionCancelledSuffix));
                ui.Repaint();
                continue;
            }
            if (job == Job::kRecipient && !ask_recipient(item.file)) {
                return;
            }
            // An LHA archive is not packed again but goes on to be encrypted as it is; an already
            // encrypted file gets this notice and is then turned away by the test below.
            if (IsLhaArchive(item.file) || IsEncryptedFile(item.file)) {
                ui.Notice(WithSuffix(item.file, kCompressionCancelledSuffix));
                ui.Repaint();
            } else {
                ui.SetStatus(WithSuffix(item.file, kCompressingSuffix));
                if (!AddToArchive(archive, item.file)) {
                    continue;
                }
                state.m_bRemoveTempArchive = true;
                if (job == Job::kSimple) {
                    ApplyDeleteRule(state.m_nDeleteOriginal, item.file, archive);
                }
                // The item now stands for the archive, so the steps below read and then remove
                // that and not the dropped file.
                item.file = archive;
                item.shown = archive_name;
            }
        }

        if (IsEncryptedFile(item.file)) {
            ui.Notice(WithSuffix(item.shown, kEncryptionCancelledSuffix));
            ui.Repaint();
            state.m_bRemoveTempArchive = false;
            continue;
        }
        const EncryptionStepArgs args{
            item.file, JoinPath(current, keys::ReplaceExtension(item.name, "AN")), code,
            keys::GetFileTitlePart(item.shown), WithSuffix(item.shown, kProcessingSuffix)};
        const EncryptionStepResult result = RunEncryptionStep(args, ui, wait, buffer_size);
        // Ends the drop before any clean-up: neither the removal nor the delete rule below runs,
        // so the input of the failed encryption stays on disk.
        if (result.outcome == StepOutcome::kWriteFailed) {
            return;
        }
        if (state.m_bRemoveTempArchive) {
            // Our archive goes, whether its encryption was done or refused.
            RemoveFile(item.file);
            state.m_bRemoveTempArchive = false;
        } else if (job == Job::kSimple && result.outcome == StepOutcome::kDone) {
            // Meant for a file encrypted directly, since a packed one met its delete rule when it
            // was added; a refused encryption leaves the file alone.
            ApplyDeleteRule(state.m_nDeleteOriginal, item.file, result.output_path);
        }
        wait.End();
    }
    ui.SetStatus("");
}

void FileCommands::Run::RestoreDrop(const std::vector<std::string>& paths) {
    const std::string current = ui.CurrentDirectory();
    for (const std::string& path : paths) {
        const RestoreStepResult restored = RunRestoreStep(
            {path, "", current, state.m_strOwnerCode, WithSuffix(path, kProcessingSuffix)}, ui,
            wait, buffer_size);
        if (restored.outcome == StepOutcome::kWriteFailed) {
            return;
        }
        // Such a file keeps its encrypted form, since the delete rule is reached only after a
        // completed restore; the batch goes on with the next path.
        if (restored.outcome != StepOutcome::kDone) {
            ui.Repaint();
            continue;
        }
        // Comes before extraction, because the rule flushes the restored file first and
        // ExtractRestored removes that file once its members are out.
        ApplyDeleteRule(state.m_nDeleteEncrypted, path, restored.output_file);
        if (state.m_bLhaExtract && IsLhaArchive(restored.output_file)) {
            ExtractRestored(restored);
        }
        wait.End();
    }
    ui.SetStatus("");
}

}  // namespace morvik::files
