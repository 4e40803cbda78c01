#include <array>
#include <ostream>

#include "archiver/lha_archiver.h"
#include "cli/arguments.h"
#include "cli/cli_messages.h"
#include "cli/commands.h"
#include "cli/file_checks.h"
#include "cli/password_input.h"
#include "cli/stderr_ui.h"
#include "files/encryption_step.h"
#include "files/file_error.h"
#include "files/file_tests.h"
#include "files/messages.h"
#include "files/output_file.h"
#include "files/restore_step.h"
#include "keys/key_code.h"
#include "settings/setting_keys.h"

namespace morvik::cli {

namespace {

// What became of one encrypted file.
enum class Result { kDone, kSkipped, kStop };

class RestoreCommand {
  public:
    RestoreCommand(std::string owner_code, std::string out_dir, bool extract, StderrUi& ui)
        : owner_code_(std::move(owner_code)),
          out_dir_(std::move(out_dir)),
          extract_(extract),
          ui_(ui) {}

    Result RestoreOne(const std::string& file) {
        try {
            if (!InputExists(file, ui_)) {
                return Result::kSkipped;
            }
            files::WaitCursor wait(ui_);
            const files::RestoreStepResult restored =
                files::RunRestoreStep({file, out_dir_, out_dir_, owner_code_,
                                       files::WithSuffix(file, files::kRestoringSuffix)},
                                      ui_, wait);
            ui_.SetStatus("");
            switch (restored.outcome) {
                case files::StepOutcome::kDone:
                    break;
                case files::StepOutcome::kRefused:
                    return Result::kSkipped;
                case files::StepOutcome::kWriteFailed:
                    return Result::kStop;
            }
            if (extract_ && files::PathExists(restored.output_file) &&
                files::IsLhaArchive(restored.output_file)) {
                return Extract(restored);
            }
            return Result::kDone;
        } catch (const files::FileError& error) {
            ui_.FileErrorNotice(error.path(), error.reason());
            return Result::kSkipped;
        }
    }

  private:
    // Unpacks a restored archive into the output directory; the archive goes only when every
    // member came out.
    Result Extract(const files::RestoreStepResult& restored) {
        ui_.SetStatus(files::WithSuffix(restored.output_path, files::kExtractingSuffix));
        const archiver::ArchiveResult result = archiver::ExtractAll(
            restored.output_file, out_dir_,
            [this](std::uint64_t done, std::uint64_t total) { ui_.ShowProgress(done, total); });
        ui_.SetStatus("");
        if (!result.ok()) {
            ui_.StopNotice(files::WithSuffix(restored.output_path, files::kExtractionFailedSuffix));
            ui_.Error(result.reason);
            return Result::kSkipped;
        }
        files::RemoveFile(restored.output_file);
        return Result::kDone;
    }

    std::string owner_code_;
    std::string out_dir_;
    bool extract_;
    StderrUi& ui_;
};

}  // namespace

int RunRestore(CliContext& context) {
    static constexpr std::array kOptions = {OptionSpec{"--extract"}, OptionSpec{"--out-dir", true}};
    const auto arguments = ParseArguments(context.args, kOptions, "restore", context.err);
    if (!arguments) {
        return kExitUsage;
    }
    if (arguments->operands.empty()) {
        context.err << "vembra-cli restore: no file to restore (see --help)\n";
        return kExitUsage;
    }
    const std::string out_dir = arguments->Value("--out-dir").value_or(".");
    if (out_dir.empty()) {
        context.err << "vembra-cli restore: --out-dir needs a directory (see --help)\n";
        return kExitUsage;
    }

    StderrUi ui(context.err, StderrUi::IsTerminal(context.err));
    // Only the owner restores, and only with the password of the registered code.
    const std::string owner_code = context.profile.Get(settings::kOwnerCode);
    if (owner_code.empty()) {
        ui.Notice(files::kNoOwnerCode);
        return kExitFailed;
    }
    const std::optional<std::string> password = ReadPassword(context.in, context.err);
    if (!password) {
        return kExitFailed;
    }
    if (keys::DeriveKeyCode(*password) != owner_code) {
        ui.Notice(kWrongPassword);
        return kExitFailed;
    }
    if (!IsOutputDirectory(out_dir, ui)) {
        return kExitFailed;
    }

    RestoreCommand command(owner_code, out_dir, arguments->Has("--extract"), ui);
    bool all_done = true;
    for (const std::string& file : arguments->operands) {
        const Result result = command.RestoreOne(file);
        if (result == Result::kStop) {
            return kExitFailed;
        }
        all_done = all_done && result == Result::kDone;
    }
    return all_done ? kExitOk : kExitFailed;
}

}  // namespace morvik::cli
