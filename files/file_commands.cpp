#include "files/file_commands.h"

#include "files/block_schedule.h"
#include "files/command_run.h"
#include "files/encrypted_header.h"
#include "files/encryption_step.h"
#include "files/file_error.h"
#include "files/file_tests.h"
#include "files/messages.h"
#include "files/output_file.h"
#include "files/paths.h"
#include "keys/file_names.h"
#include "settings/setting_keys.h"

namespace morvik::files {

namespace {

// Runs a command's body; a file error it does not handle ends it with one message. However
// it ends, no temporary archive stays marked and the body's wait cursor is off (the body's
// Run goes out of scope first).
template <typename Body>
void Guarded(MainFrameState& state, UserInterface& ui, Body&& body) {
    try {
        body();
    } catch (const FileError& error) {
        ui.FileErrorNotice(error.path(), error.reason());
    }
    state.m_bRemoveTempArchive = false;
}

}  // namespace

bool FileCommands::OnFileEncrypt() {
    if (state_.m_bDragDrop) {
        return false;
    }
    Guarded(state_, ui_, [this] { Run(*this).EncryptCommand(Job::kRecipient); });
    return true;
}

bool FileCommands::OnFileSimpleEncrypt() {
    if (state_.m_bDragDrop) {
        return false;
    }
    Guarded(state_, ui_, [this] { Run(*this).EncryptCommand(Job::kSimple); });
    return true;
}

bool FileCommands::OnFileRestore() {
    if (state_.m_bDragDrop) {
        return false;
    }
    Guarded(state_, ui_, [this] { Run(*this).RestoreCommand(); });
    return true;
}

void FileCommands::OnDropFiles(const std::vector<std::string>& paths) {
    Guarded(state_, ui_, [this, &paths] {
        Run run(*this);
        if (state_.m_bEncryptMode) {
            run.EncryptDrop(Job::kRecipient, paths);
        } else if (state_.m_bSimpleMode) {
            run.EncryptDrop(Job::kSimple, paths);
        } else if (state_.m_bRestoreMode) {
            run.RestoreDrop(paths);
        }
    });
}

bool FileCommands::Run::AskRecipientCode(RecipientDialogData& dialog) {
    for (;;) {
        if (ui.RunRecipientDialog(dialog) != IDOK) {
            return false;
        }
        if (IsUsableCode(dialog.m_strCode)) {
            return true;
        }
        ui.Notice(FormatMessage(kUnusableCode, {dialog.m_strCode}));
    }
}

std::string FileCommands::Run::OwnerCodeFromSettings() {
    const std::string code = profile.Get(settings::kOwnerCode);
    if (code.empty()) {
        ui.Notice(kNoOwnerCode);
    } else if (!IsUsableCode(code)) {
        ui.Notice(FormatMessage(kUnusableCode, {code}));
        return {};
    }
    return code;
}

bool FileCommands::Run::ApplyDeleteRule(int rule, const std::string& path,
                                        const std::string& just_written) {
    bool remove = rule == 1;
    if (rule == 2) {
        remove = ui.Question(WithSuffix(path, kDeleteQuestionSuffix));
    }
    if (remove) {
        SyncToStableStorage(just_written);
        RemoveFile(path);
    }
    if (rule == 2) {
        ui.Repaint();
    }
    return remove;
}

bool FileCommands::Run::AddToArchive(const std::string& archive, const std::string& file) {
    const archiver::ArchiveResult result = archiver.Add(archive, file);
    if (!result.ok()) {
        ui.Notice(WithSuffix(file, kCompressionCancelledSuffix) + "\n" + result.reason);
        return false;
    }
    return true;
}

void FileCommands::Run::ExtractRestored(const RestoreStepResult& restored) {
    state.m_szWorkDir = ui.WorkingDirectoryLabel();
    ui.SetStatus(WithSuffix(restored.output_path, kExtractingSuffix));
    const archiver::ArchiveResult result =
        archiver.Extract(restored.output_file, state.m_szWorkDir);
    if (result.ok()) {
        RemoveFile(restored.output_file);
    } else {
        ui.StopNotice(WithSuffix(restored.output_path, kExtractionFailedSuffix) +
                      (result.reason.empty() ? "" : "\n" + result.reason));
    }
}

void FileCommands::Run::EncryptCommand(Job job) {
    (job == Job::kRecipient ? state.m_bEncryptMode : state.m_bSimpleMode) = false;
    state.m_szWorkDir = ui.WorkingDirectoryLabel();
    ui.SetCurrentDirectory(state.m_szWorkDir);

    std::string code;
    if (job == Job::kSimple) {
        code = OwnerCodeFromSettings();
        if (code.empty()) {
            return;
        }
    }
    const std::optional<std::string> chosen = ui.OpenFile(
        job == Job::kRecipient ? kEncryptFileTitle : kSimpleEncryptFileTitle, kEncryptFileFilter);
    if (!chosen) {
        return;
    }
    const std::string& full_path = *chosen;
    const std::string directory = DirectoryOf(full_path);
    const std::string bare_name = keys::GetFileTitlePart(full_path);

    if (job == Job::kRecipient) {
        if (IsEncryptedFile(full_path)) {
            ui.Notice(WithSuffix(full_path, kEncryptionCancelledSuffix));
            return;
        }
        RecipientDialogData dialog;
        dialog.m_strFileName = full_path;
        if (!AskRecipientCode(dialog)) {
            return;
        }
        code = dialog.m_strCode;
    }

    // The item is what gets encrypted: the chosen file, or an archive made from it next to it.
    // It is shown as the chosen file's full path or as the archive's bare name.
    std::string item_shown = full_path;
    std::string item_file = full_path;
    if (state.m_bLhaCompress) {
        if (IsLhaArchive(full_path) || IsEncryptedFile(full_path)) {
            ui.Notice(WithSuffix(full_path, kCompressionCancelledSuffix));
        } else {
            const std::string archive_name = keys::ReplaceExtension(bare_name, "LZH");
            if (CheckStoredName(code, archive_name) != StoredNameProblem::kNone) {
                ui.Notice(FormatMessage(kNameCannotBeStored, {archive_name}));
                return;
            }
            ui.SetStatus(WithSuffix(full_path, kCompressingSuffix));
            item_shown = archive_name;
            item_file = JoinPath(directory, archive_name);
            if (!AddToArchive(item_file, full_path)) {
                return;
            }
            state.m_bRemoveTempArchive = true;
        }
    }
    if (job == Job::kSimple && IsEncryptedFile(item_file)) {
        ui.Notice(WithSuffix(item_shown, kEncryptionCancelledSuffix));
        return;
    }

    const EncryptionStepArgs args{
        item_file, JoinPath(state.m_szWorkDir, keys::ReplaceExtension(bare_name, "AN")), code,
        keys::GetFileTitlePart(item_shown), WithSuffix(item_shown, kProcessingSuffix)};
    const EncryptionStepResult result = RunEncryptionStep(args, ui, wait, buffer_size);
    if (result.outcome != StepOutcome::kDone) {
        return;
    }

    if (job == Job::kSimple) {
        ApplyDeleteRule(state.m_nDeleteOriginal, full_path, result.output_path);
    }
    if (state.m_bRemoveTempArchive) {
        RemoveFile(item_file);
        state.m_bRemoveTempArchive = false;
    }
    ui.SetStatus("");
    wait.End();
}

void FileCommands::Run::RestoreCommand() {
    state.m_bRestoreMode = false;
    state.m_szWorkDir = ui.WorkingDirectoryLabel();
    ui.SetCurrentDirectory(state.m_szWorkDir);

    const std::optional<std::string> chosen = ui.OpenFile(kRestoreFileTitle, kRestoreFileFilter);
    if (!chosen) {
        return;
    }
    const RestoreStepResult restored =
        RunRestoreStep({*chosen, state.m_szWorkDir, state.m_szWorkDir, state.m_strOwnerCode,
                        WithSuffix(*chosen, kRestoringSuffix)},
                       ui, wait, buffer_size);
    if (restored.outcome != StepOutcome::kDone) {
        return;
    }
    ApplyDeleteRule(state.m_nDeleteEncrypted, *chosen, restored.output_file);
    if (state.m_bLhaExtract && IsLhaArchive(restored.output_file)) {
        ExtractRestored(restored);
    }
    ui.SetStatus("");
    wait.End();
}

}  // namespace morvik::files
