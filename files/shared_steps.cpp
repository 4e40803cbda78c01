/*
 * Carries out the steps that commands and batches share: obtaining a code, encrypting an item,
 * filling or unpacking an archive, and deleting an input. Ordinary refusals come back as return
 * values, while a stop or an unhandled file error travels up as an exception, which
 * RunReportingFailures turns into a cleared status or one message. The stop token is checked at
 * the start of an item, in the archiver's progress callbacks and just before a deletion.
 */
#include "files/shared_steps.h"

#include <new>

#include "files/block_schedule.h"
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

// Reports what ended a command. A report that fails itself (the window is gone) is dropped:
// nothing is left to tell, and the command must still return to its caller.
void Report(const std::function<void()>& report) {
    try {
        report();
    } catch (...) {
    }
}

}  // namespace

bool RunReportingFailures(UserInterface& ui, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const Stopped&) {
        Report([&] { ui.SetStatus(""); });
    } catch (const FileError& error) {
        Report([&] { ui.FileErrorNotice(error.path(), error.reason()); });
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to stand before the general
        // one to give this fixed text.
        Report([&] { ui.Notice(FormatMessage(kUnexpectedError, {"out of memory"})); });
    } catch (const std::exception& error) {
        Report([&] { ui.Notice(FormatMessage(kUnexpectedError, {error.what()})); });
    } catch (...) {
        Report([&] { ui.Notice(FormatMessage(kUnexpectedError, {"unknown error"})); });
    }
    return false;
}

bool SharedSteps::AskRecipientCode(RecipientDialogData& dialog) {
    for (;;) {
        if (ui.RunRecipientDialog(dialog) != DialogResult::kOk) {
            return false;
        }
        if (IsUsableCode(dialog.code)) {
            return true;
        }
        ui.Notice(FormatMessage(kUnusableCode, {dialog.code}));
    }
}

std::string SharedSteps::OwnerCodeFromSettings() {
    const std::string code = profile.Get(settings::kOwnerCode);
    if (code.empty()) {
        // No return is needed here: code is already empty, so the last line gives callers the same
        // empty result as an unusable code does.
        ui.Notice(kNoOwnerCode);
    } else if (!IsUsableCode(code)) {
        ui.Notice(FormatMessage(kUnusableCode, {code}));
        return {};
    }
    return code;
}

// kDelete removes without a question, kAsk follows the answer, and any other rule leaves the file
// and skips the flush as well.
bool SharedSteps::ApplyDeleteRule(DeleteRule rule, const std::string& path,
                                  const std::string& just_written, TempArchive* holder) {
    bool remove = rule == DeleteRule::kDelete;
    if (rule == DeleteRule::kAsk) {
        remove = ui.Question(FormatMessage(kDeleteQuestion, {path}));
    }
    if (remove) {
        // A stop asked for meanwhile leaves every input where it is.
        CheckStop();
        // A failed flush throws here, before the holder is marked or the input removed, so the
        // input survives.
        SyncToStableStorage(just_written);
        if (holder != nullptr) {
            holder->HoldsOnlyCopy();
        }
        // If this throws, the holder stays marked, and both the input and the written file are
        // still there.
        RemoveFile(path);
    }
    return remove;
}

bool SharedSteps::AddToArchive(const std::string& archive, const std::string& file) {
    const archiver::ArchiveResult result =
        archiver.Add(archive, file, [this](std::uint64_t done, std::uint64_t total) {
            CheckStop();
            ui.ShowProgress(done, total);
        });
    if (!result.ok()) {
        CheckStop();  // the archiver gave up because the person stopped: no message for that
        ui.Notice(FormatMessage(kCompressionCancelled, {file}) + "\n" + result.reason);
        return false;
    }
    return true;
}

bool SharedSteps::ExtractRestored(const RestoreStepResult& restored, const std::string& directory) {
    ui.SetStatus(FormatMessage(kExtracting, {restored.output_path}));
    const archiver::ArchiveResult result = archiver.ExtractAndRemove(
        restored.output_file, directory, [this](std::uint64_t done, std::uint64_t total) {
            CheckStop();
            ui.ShowProgress(done, total);
        });
    if (!result.ok()) {
        // A stop during the extraction can come back as a failed result; throwing here keeps the
        // failure notice from appearing for it.
        CheckStop();
        ui.StopNotice(FormatMessage(kExtractionFailed, {restored.output_path}) +
                      (result.reason.empty() ? "" : "\n" + result.reason));
        return false;
    }
    return true;
}

ItemOutcome SharedSteps::EncryptItem(const std::string& item_file, const std::string& shown,
                                     const std::string& output_dir, const std::string& output_name,
                                     const std::string& code, std::string* output_path) {
    CheckStop();
    if (IsEncryptedFile(item_file)) {
        ui.Notice(FormatMessage(kEncryptionCancelled, {shown}));
        return ItemOutcome::kRefused;
    }
    // The output's name is made from output_name and the stored name from shown, so the path
    // actually read, item_file, affects neither. The fields are filled by position and must follow
    // the order of EncryptionStepArgs.
    const EncryptionStepArgs args{item_file,
                                  JoinPath(output_dir, keys::ReplaceExtension(output_name, "AN")),
                                  code,
                                  keys::GetFileTitlePart(shown),
                                  FormatMessage(kProcessing, {shown}),
                                  stop};
    const EncryptionStepResult result = RunEncryptionStep(args, ui, buffer_size);
    // *output_path is written only on kDone; after the other outcomes the caller's string is
    // unchanged. A failed write leaves the switch and ends in kStop, so the batch goes no further.
    switch (result.outcome) {
        case StepOutcome::kDone:
            if (output_path != nullptr) {
                *output_path = result.output_path;
            }
            return ItemOutcome::kDone;
        case StepOutcome::kRefused:
            return ItemOutcome::kRefused;
        case StepOutcome::kWriteFailed:
            break;
    }
    return ItemOutcome::kStop;
}

}  // namespace morvik::files
