#include <iostream>

#include "cli/commands.h"
#include "cli/password_input.h"
#include "keys/key_code.h"

namespace morvik::cli {

int RunCode(CliContext& context) {
    if (!context.args.empty()) {
        context.err << "vembra-cli code: takes no arguments\n";
        return kExitUsage;
    }
    std::optional<std::string> code;
    {
        // The password goes, wiped, as soon as its code is known.
        const std::optional<base::SecretBytes> password = ReadPassword(context.in, context.err);
        if (!password) {
            return kExitFailed;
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
