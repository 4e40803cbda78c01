/*
 * Turns a password into a public key code, stores it in the settings file as the owner's code and
 * prints it. The checks run in a fixed order: arguments, readable settings, existing code,
 * password, derived code. A check that fails returns at once, so the one write near the end is
 * reached only with a non-empty code.
 */
#include <array>
#include <ostream>

#include "base/shown_text.h"
#include "cli/arguments.h"
#include "cli/cli_messages.h"
#include "cli/commands.h"
#include "cli/password_input.h"
#include "keys/key_code.h"
#include "keys/password_rules.h"
#include "settings/setting_keys.h"

namespace morvik::cli {

int RunRegister(CliContext& context) {
    static constexpr std::array kOptions = {CliOption{"--force"}};
    const auto arguments = ParseArguments(context.args, kOptions, "register", context.err);
    if (!arguments) {
        return kExitUsage;
    }
    if (!arguments->operands.empty()) {
        context.err
            << "vembra-cli: register: takes no file names (see vembra-cli register --help)\n";
        return kExitUsage;
    }
    // Asked before the password is typed, so that nobody types one for nothing. A settings
    // file that cannot be read cannot say whether a code is registered.
    const settings::StringRead owner = context.profile.Read(settings::kOwnerCode);
    if (!owner.ok) {
        context.err << "vembra-cli: " << base::ShownText(context.profile.path())
                    << ": the settings file cannot be read: " << owner.reason << '\n';
        return kExitFailed;
    }
    // --force passes over an existing code but not an unreadable settings file, which was refused
    // just above. An empty value counts as no registration.
    if (!arguments->Has("--force") && !owner.value.empty()) {
        context.err << "vembra-cli: a public key code is already registered in "
                    << base::ShownText(context.profile.path()) << "; --force replaces it\n";
        return kExitFailed;
    }

    // Declared outside the block because the code has to outlive the password it is derived from.
    std::optional<std::string> code;
    {
        // The password goes, wiped, as soon as its code is known.
        const std::optional<base::SecretBytes> password =
            ReadPassword(context.in, context.err, PasswordEntry::kConfirmOnTerminal);
        if (!password) {
            return kExitFailed;
        }
        switch (keys::CheckPasswordLength(password->size())) {
            case keys::PasswordLength::kTooShort:
                context.err << "vembra-cli: " << kPasswordTooShort << '\n';
                return kExitFailed;
            case keys::PasswordLength::kTooLong:
                context.err << "vembra-cli: " << kPasswordTooLong << '\n';
                return kExitFailed;
            case keys::PasswordLength::kFits:
                break;
        }
        code = keys::DeriveKeyCode(password->view());
    }
    // An empty code is refused as well: once stored, it would look like no registration to the
    // check for an existing code.
    if (!code || code->empty()) {
        context.err << "vembra-cli: no public key code can be derived from this password\n";
        return kExitFailed;
    }
    // The write comes before the output, so a code that appears on context.out is one whose write
    // succeeded.
    if (const settings::WriteResult written = context.profile.Write(settings::kOwnerCode, *code);
        !written.ok) {
        context.err << "vembra-cli: " << base::ShownText(context.profile.path())
                    << ": the settings file cannot be written: " << written.reason << '\n';
        return kExitFailed;
    }
    context.out << *code << '\n';
    return kExitOk;
}

}  // namespace morvik::cli
