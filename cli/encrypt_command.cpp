/*
 * Checks the arguments of the encrypt command, turns them into one batch request and has
 * files::FileCommands carry it out. What the command line alone can show to be wrong is checked
 * first, then the code, then the output directory, so most usage mistakes are reported before
 * settings or disk are touched. The private directory is made only when files are to be packed,
 * and it has to outlive the batch that puts archives in it. Usage mistakes give kExitUsage, while
 * a missing owner code, a failed directory or an incomplete batch gives kExitFailed.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <ostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/file_checks.h"
#include "cli/private_temp_dir.h"
#include "cli/stderr_ui.h"
#include "files/block_schedule.h"
#include "files/file_commands.h"
#include "files/file_error.h"
#include "files/messages.h"
#include "settings/setting_keys.h"

namespace morvik::cli {

namespace {

// Whether name can be the one archive's name: a bare name with something before ".LZH".
bool IsArchiveName(const std::string& name) {
    constexpr std::string_view kExtension = ".lzh";
    // A name no longer than the extension is refused, so ".lzh" fails and "a.lzh" passes; this
    // also keeps the subtraction below inside the name.
    if (name.size() <= kExtension.size() || name.find('/') != std::string::npos) {
        return false;
    }
    // Only the name's characters are lowered, as kExtension is lower case already. The cast
    // matters because tolower is undefined for negative char values.
    return std::equal(
        kExtension.begin(), kExtension.end(), name.end() - static_cast<long>(kExtension.size()),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

int RunEncrypt(CliContext& context) {
    static constexpr std::array kOptions = {
        CliOption{"--to", true},           CliOption{"--self"},          CliOption{"--compress"},
        CliOption{"--compress-all", true}, CliOption{"--out-dir", true},
    };
    const auto arguments = ParseArguments(context.args, kOptions, "encrypt", context.err);
    if (!arguments) {
        return kExitUsage;
    }
    auto usage_error = [&context](std::string_view text) {
        context.err << "vembra-cli: encrypt: " << text << " (see vembra-cli encrypt --help)\n";
        return kExitUsage;
    };
    // Equal means both were given or neither was; exactly one is required.
    if (arguments->Has("--to") == arguments->Has("--self")) {
        return usage_error("give either --to CODE or --self");
    }
    if (arguments->Has("--compress") && arguments->Has("--compress-all")) {
        return usage_error("--compress and --compress-all exclude each other");
    }
    if (arguments->operands.empty()) {
        return usage_error("no file to encrypt");
    }
    // What a drop of these files on the desktop program would do, but with the inputs never
    // deleted, nothing asked, the archives made in a private directory and the outputs in DIR.
    files::EncryptBatchOptions request;
    request.job =
        arguments->Has("--to") ? files::EncryptJob::kRecipient : files::EncryptJob::kSimple;
    // Without --out-dir the outputs go to the current directory. "--out-dir=" gives an empty
    // string, not nullopt, so it gets past value_or and is refused below.
    request.output_dir = arguments->Value("--out-dir").value_or(".");
    request.delete_rule = files::DeleteRule::kKeep;
    request.input_check = files::InputCheck::kUpFront;
    if (request.output_dir.empty()) {
        return usage_error("--out-dir needs a directory");
    }
    if (arguments->Has("--compress")) {
        request.packing = files::Packing::kArchiveEach;
    } else if (const auto name = arguments->Value("--compress-all")) {
        if (!IsArchiveName(*name)) {
            return usage_error("--compress-all takes a bare file name ending in .LZH");
        }
        request.packing = files::Packing::kOneArchive;
        request.archive_name = *name;
    }

    StderrUi ui(context.err, StderrUi::IsTerminal(context.err));
    if (const auto code = arguments->Value("--to")) {
        if (!files::IsUsableCode(*code)) {
            ui.Notice(files::FormatMessage(files::kUnusableCode, {*code}));
            return kExitUsage;
        }
        request.code = *code;
    } else {
        const std::optional<std::string> owner = RegisteredOwnerCode(context, ui);
        if (!owner) {
            return kExitFailed;
        }
        request.code = *owner;
    }
    if (!IsOutputDirectory(request.output_dir, ui)) {
        return kExitFailed;
    }
    // Declared outside the try block so that it lives until the batch is over; on an early return
    // its destructor removes the directory.
    PrivateTempDir temp_dir;
    try {
        if (request.packing != files::Packing::kNone) {
            // Path makes the directory on its first call and can throw, hence the try block around
            // it.
            request.archive_dir = temp_dir.Path();
            request.archive_dir_is_private = true;
        }
    } catch (const files::FileError& error) {
        ui.FileErrorNotice(error.path(), error.reason());
        return kExitFailed;
    }
    files::LhaArchiverPort archiver;
    files::FileCommands commands({ui, archiver, context.profile, "", context.stop});
    const bool all_done = commands.EncryptBatch(request, arguments->operands).all_done();
    // Called here and not left to the destructor, which ignores errors: if something cannot be
    // removed, even a finished batch ends in kExitFailed.
    try {
        temp_dir.Remove();
    } catch (const files::FileError& error) {
        ui.FileErrorNotice(error.path(), error.reason());
        return kExitFailed;
    }
    return all_done ? kExitOk : kExitFailed;
}

}  // namespace morvik::cli
