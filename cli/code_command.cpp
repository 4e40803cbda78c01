#include <iostream>

#include "cli/commands.h"
#include "cli/password_input.h"
#include "keys/key_code.h"

namespace morvik::cli {

int RunCode(CliContext& context) {
    if (!context.args.empty()) {
        context.err << "vembra-cli: code: takes no arguments (see vembra-cli code --help)\n";
        return kExitUsage;
    }
    std::optional<std::string> code;
    {
        // The password goes, wiped, as soon as its code is known.
        const std::optional<base::SecretBytes> password = ReadPassword(context.in, context.err);
        if (!password) {
            return kExitFailed;
        }
        // Every password has a code, the empty one too; but an empty line is what a script
        // sends when its variable was never set, and that code would be nobody's.
        if (password->size() == 0) {
            context.err << "vembra-cli: code: the password is empty (see vembra-cli code --help)\n";
            return kExitUsage;
        }
        code = keys::DeriveKeyCode(password->view());
    }
    if (!code) {
        context.err << "vembra-cli: a password has at most " << keys::kMaxKeyCodeInput
                    << " bytes in Shift-JIS (CP932)\n";
        return kExitFailed;
    }
    context.out << *code << '\n';
    return kExitOk;
}

}  // namespace morvik::cli
