/*
 * Restores the files named on the command line into one directory, once the typed password has
 * been matched against the registered code. Arguments are checked first, then the registration,
 * the password and the output directory, so a refusal at any of these steps comes before the batch
 * starts. The batch itself runs in files::FileCommands, which reports through the same StderrUi as
 * the checks here.
 */
#include <array>
#include <ostream>

#include "cli/arguments.h"
#include "cli/cli_messages.h"
#include "cli/commands.h"
#include "cli/file_checks.h"
#include "cli/password_input.h"
#include "cli/stderr_ui.h"
#include "files/file_commands.h"
#include "files/messages.h"
#include "keys/password_rules.h"
#include "settings/setting_keys.h"

namespace morvik::cli {

int RunRestore(CliContext& context) {
    static constexpr std::array kOptions = {CliOption{"--extract"}, CliOption{"--out-dir", true}};
    const auto arguments = ParseArguments(context.args, kOptions, "restore", context.err);
    if (!arguments) {
        return kExitUsage;
    }
    if (arguments->operands.empty()) {
        context.err << "vembra-cli: restore: no file to restore (see vembra-cli restore --help)\n";
        return kExitUsage;
    }
    // Without the option the files go to the current directory. An empty value given explicitly is
    // not replaced by the default and is refused below.
    const std::string out_dir = arguments->Value("--out-dir").value_or(".");
    if (out_dir.empty()) {
        context.err << "vembra-cli: restore: --out-dir needs a directory (see vembra-cli restore "
                       "--help)\n";
        return kExitUsage;
    }

    // Declared before commands, as is archiver, so both are still alive when commands is
    // destroyed.
    StderrUi ui(context.err, StderrUi::IsTerminal(context.err));
    // Only the owner restores, and only with the password of the registered code.
    const std::optional<std::string> owner = RegisteredOwnerCode(context, ui);
    if (!owner) {
        return kExitFailed;
    }
    const std::string& owner_code = *owner;
    {
        // The password goes, wiped, as soon as its code is known.
        const std::optional<base::SecretBytes> password = ReadPassword(context.in, context.err);
        if (!password) {
            return kExitFailed;
        }
        if (!keys::PasswordMatchesCode(password->view(), owner_code)) {
            ui.Notice(kWrongPassword);
            return kExitFailed;
        }
    }
    if (!IsOutputDirectory(out_dir, ui)) {
        return kExitFailed;
    }

    // The restore of the desktop program's menu command, for every file named, with the
    // encrypted files never deleted.
    files::RestoreBatchOptions request;
    request.output_dir = out_dir;
    request.show_output_dir = true;
    request.extract = arguments->Has("--extract");
    // Extracted files go to the same directory as the restored ones.
    request.extract_dir = out_dir;
    request.delete_rule = files::DeleteRule::kKeep;
    request.status_suffix = files::kRestoring;
    request.input_check = files::InputCheck::kUpFront;
    files::LhaArchiverPort archiver;
    files::FileCommands commands({ui, archiver, context.profile, owner_code, context.stop});
    // A batch that is not wholly done makes the command fail, even if some of its files were
    // restored.
    return commands.RestoreBatch(request, arguments->operands).all_done() ? kExitOk : kExitFailed;
}

}  // namespace morvik::cli
