// The restoring batch: dropped files, and vembra-cli's operands.

#include "files/restore_batch.h"

#include "base/posix_io.h"
#include "files/file_error.h"
#include "files/file_tests.h"
#include "files/input_checks.h"
#include "files/messages.h"
#include "files/shared_steps.h"

namespace morvik::files {

// Only a failed write returns kStop; the step's other failures return kRefused, which lets a batch
// go on to the next path.
ItemOutcome RestoreOne(SharedSteps& run, const RestoreBatchOptions& options,
                       const std::string& path, bool* extraction_failed) {
    run.CheckStop();
    CheckRegularInput(path);
    // With show_output_dir off, the step gets an empty directory and shows the bare name, but
    // still creates the file in output_dir.
    const RestoreStepResult restored =
        RunRestoreStep({path, options.show_output_dir ? options.output_dir : "", options.output_dir,
                        run.owner_code, FormatMessage(options.status_suffix, {path}), run.stop},
                       run.ui, run.buffer_size);
    if (restored.outcome == StepOutcome::kWriteFailed) {
        return ItemOutcome::kStop;
    }
    if (restored.outcome != StepOutcome::kDone) {
        return ItemOutcome::kRefused;
    }
    // This must come before the extraction: the delete rule flushes the restored file by its name,
    // and a successful ExtractRestored removes that file.
    run.ApplyDeleteRule(options.delete_rule, path, restored.output_file);
    if (options.extract && IsLhaArchive(restored.output_file) &&
        !run.ExtractRestored(restored, options.extract_dir)) {
        if (extraction_failed != nullptr) {
            *extraction_failed = true;
        }
    }
    return ItemOutcome::kDone;
}

void RunRestoreBatch(SharedSteps& run, const RestoreBatchOptions& options,
                     const std::vector<std::string>& paths, BatchReport& report) {
    const bool up_front = options.input_check == InputCheck::kUpFront;
    for (const std::string& path : paths) {
        // Starts as refused, so an item that ends in one of the notices below counts as not done.
        ItemOutcome outcome = ItemOutcome::kRefused;
        try {
            if (up_front && !PathExists(path)) {
                run.ui.FileErrorNotice(path, base::ErrnoText(ENOENT));
            } else {
                bool extraction_failed = false;
                outcome = RestoreOne(run, options, path, &extraction_failed);
                if (extraction_failed) {
                    // The file itself was restored, but the batch counts the item as not done
                    // because its members did not come out.
                    outcome = ItemOutcome::kRefused;
                }
            }
        } catch (const NotRegularFileError& error) {
            run.ui.Notice(error.reason());
        } catch (const FileError& error) {
            if (!up_front) {
                // Without the up-front check a file error ends the whole batch; report keeps the
                // counts reached so far.
                throw;
            }
            run.ui.FileErrorNotice(error.path(), error.reason());
        }
        if (outcome == ItemOutcome::kStop) {
            // The stopping item enters neither count. If the third of five paths fails to write,
            // the counts have grown by 2 and the last two paths are not tried.
            report.stopped = true;
            return;
        }
        if (outcome == ItemOutcome::kDone) {
            ++report.done;
        } else {
            ++report.not_done;
        }
    }
    run.ui.SetStatus("");
}

}  // namespace morvik::files
