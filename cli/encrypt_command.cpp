#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <system_error>

#include "archiver/lha_archiver.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/file_checks.h"
#include "cli/private_temp_dir.h"
#include "cli/stderr_ui.h"
#include "files/block_schedule.h"
#include "files/encryption_step.h"
#include "files/file_error.h"
#include "files/file_tests.h"
#include "files/messages.h"
#include "files/paths.h"
#include "keys/file_names.h"
#include "settings/setting_keys.h"

namespace morvik::cli {

namespace {

enum class Packing {
    kNone,  // each file is encrypted as it is
    kEach,  // each file is packed into an archive of its own first
    kAll,   // all files are packed into one archive first
};

struct EncryptRequest {
    std::string code;
    Packing packing = Packing::kNone;
    std::string archive_name;  // kAll: the bare name of the one archive, ending in .LZH
    std::string out_dir;
    std::vector<std::string> files;
};

// What became of one file, or of the one archive.
enum class Result { kDone, kSkipped, kStop };

// Whether name can be the one archive's name: a bare name with something before ".LZH".
bool IsArchiveName(const std::string& name) {
    constexpr std::string_view kExtension = ".lzh";
    if (name.size() <= kExtension.size() || name.find('/') != std::string::npos) {
        return false;
    }
    return std::equal(
        kExtension.begin(), kExtension.end(), name.end() - static_cast<long>(kExtension.size()),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

class EncryptCommand {
  public:
    EncryptCommand(EncryptRequest request, StderrUi& ui) : request_(std::move(request)), ui_(ui) {}

    int Run() {
        bool all_done = true;
        if (request_.packing == Packing::kAll) {
            all_done = EncryptAllInOneArchive() == Result::kDone;
        } else {
            for (const std::string& file : request_.files) {
                const Result result = EncryptOne(file);
                if (result == Result::kStop) {
                    return kExitFailed;
                }
                all_done = all_done && result == Result::kDone;
            }
        }
        return all_done ? kExitOk : kExitFailed;
    }

  private:
    Result EncryptOne(const std::string& file) {
        std::string archive;
        try {
            if (!InputExists(file, ui_)) {
                return Result::kSkipped;
            }
            std::string item = file;
            if (request_.packing == Packing::kEach) {
                if (files::IsLhaArchive(file) || files::IsEncryptedFile(file)) {
                    ui_.Notice(files::WithSuffix(file, files::kCompressionCancelledSuffix));
                } else {
                    archive = files::JoinPath(
                        temp_dir_.Path(),
                        keys::ReplaceExtension(keys::GetFileTitlePart(file), "LZH"));
                    if (!Pack(archive, file)) {
                        RemoveQuietly(archive);
                        return Result::kSkipped;
                    }
                    item = archive;
                }
            }
            if (files::IsEncryptedFile(item)) {
                ui_.Notice(files::WithSuffix(item, files::kEncryptionCancelledSuffix));
                RemoveQuietly(archive);
                return Result::kSkipped;
            }
            const Result result =
                Encrypt(item, keys::GetFileTitlePart(file), keys::GetFileTitlePart(item));
            RemoveQuietly(archive);
            return result;
        } catch (const files::FileError& error) {
            ui_.FileErrorNotice(error.path(), error.reason());
            RemoveQuietly(archive);
            return Result::kSkipped;
        }
    }

    Result EncryptAllInOneArchive() {
        try {
            std::vector<std::string> present;
            for (const std::string& file : request_.files) {
                if (InputExists(file, ui_)) {
                    present.push_back(file);
                }
            }
            for (const std::string& file : present) {
                if (files::IsLhaArchive(file) || files::IsEncryptedFile(file)) {
                    ui_.Notice(files::kBatchStopped);
                    return Result::kStop;
                }
            }
            // Members are kept under their bare names: two files of one name would leave
            // only the last in the archive.
            std::map<std::string, std::string> by_name;
            for (const std::string& file : present) {
                const auto [place, added] = by_name.emplace(keys::GetFileTitlePart(file), file);
                if (!added) {
                    ui_.Error(place->second + " and " + file +
                              " have the same name; one archive cannot hold both");
                    return Result::kStop;
                }
            }
            if (present.empty()) {
                return Result::kStop;
            }

            const std::string archive = files::JoinPath(temp_dir_.Path(), request_.archive_name);
            for (const std::string& file : present) {
                if (!Pack(archive, file)) {
                    return Result::kStop;
                }
            }
            const Result result = Encrypt(archive, request_.archive_name, request_.archive_name);
            if (result == Result::kDone && present.size() < request_.files.size()) {
                return Result::kSkipped;  // some inputs were missing
            }
            return result;
        } catch (const files::FileError& error) {
            ui_.FileErrorNotice(error.path(), error.reason());
            return Result::kStop;
        }
    }

    // Adds file to archive (making the archive when it is missing); says why when it fails.
    bool Pack(const std::string& archive, const std::string& file) {
        ui_.SetStatus(files::WithSuffix(file, files::kCompressingSuffix));
        const archiver::ArchiveResult result = archiver::AddFile(
            archive, file,
            [this](std::uint64_t done, std::uint64_t total) { ui_.ShowProgress(done, total); });
        ui_.SetStatus("");
        if (!result.ok()) {
            ui_.Error(result.reason);
            return false;
        }
        return true;
    }

    // Encrypts item into out_dir under output_title with the extension AN.
    Result Encrypt(const std::string& item, const std::string& output_title,
                   const std::string& stored_name) {
        files::WaitCursor wait(ui_);
        const files::EncryptionStepResult result = files::RunEncryptionStep(
            {item, files::JoinPath(request_.out_dir, keys::ReplaceExtension(output_title, "AN")),
             request_.code, stored_name, files::WithSuffix(item, files::kProcessingSuffix)},
            ui_, wait);
        ui_.SetStatus("");
        switch (result.outcome) {
            case files::StepOutcome::kDone:
                return Result::kDone;
            case files::StepOutcome::kRefused:
                return Result::kSkipped;
            case files::StepOutcome::kWriteFailed:
                break;
        }
        return Result::kStop;
    }

    // The temporary archives go as soon as they have been encrypted; the private directory
    // takes whatever is left when the command ends.
    static void RemoveQuietly(const std::string& archive) {
        if (!archive.empty()) {
            std::error_code ignored;
            std::filesystem::remove(archive, ignored);
        }
    }

    EncryptRequest request_;
    StderrUi& ui_;
    PrivateTempDir temp_dir_;
};

}  // namespace

int RunEncrypt(CliContext& context) {
    static constexpr std::array kOptions = {
        OptionSpec{"--to", true},           OptionSpec{"--self"},          OptionSpec{"--compress"},
        OptionSpec{"--compress-all", true}, OptionSpec{"--out-dir", true},
    };
    const auto arguments = ParseArguments(context.args, kOptions, "encrypt", context.err);
    if (!arguments) {
        return kExitUsage;
    }
    auto usage_error = [&context](std::string_view text) {
        context.err << "vembra-cli encrypt: " << text << " (see --help)\n";
        return kExitUsage;
    };
    if (arguments->Has("--to") == arguments->Has("--self")) {
        return usage_error("give either --to CODE or --self");
    }
    if (arguments->Has("--compress") && arguments->Has("--compress-all")) {
        return usage_error("--compress and --compress-all exclude each other");
    }
    if (arguments->operands.empty()) {
        return usage_error("no file to encrypt");
    }
    EncryptRequest request;
    request.files = arguments->operands;
    request.out_dir = arguments->Value("--out-dir").value_or(".");
    if (request.out_dir.empty()) {
        return usage_error("--out-dir needs a directory");
    }
    if (arguments->Has("--compress")) {
        request.packing = Packing::kEach;
    } else if (const auto name = arguments->Value("--compress-all")) {
        if (!IsArchiveName(*name)) {
            return usage_error("--compress-all takes a bare file name ending in .LZH");
        }
        request.packing = Packing::kAll;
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
        request.code = context.profile.Get(settings::kOwnerCode);
        if (request.code.empty()) {
            ui.Notice(files::kNoOwnerCode);
            return kExitFailed;
        }
    }
    if (!IsOutputDirectory(request.out_dir, ui)) {
        return kExitFailed;
    }
    return EncryptCommand(std::move(request), ui).Run();
}

}  // namespace morvik::cli
