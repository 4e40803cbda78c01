// The encrypting batches: each file encrypted as it is, each packed into an archive of its own
// first, or all packed into one archive. Dropped files and vembra-cli's operands both go
// through here; EncryptBatchOptions says how they differ.

#include "files/encrypt_batch.h"

#include <set>

#include "base/posix_io.h"
#include "files/encrypt_one.h"
#include "files/encrypted_header.h"
#include "files/file_error.h"
#include "files/file_tests.h"
#include "files/input_checks.h"
#include "files/messages.h"
#include "files/paths.h"
#include "files/shared_steps.h"
#include "files/stored_name.h"
#include "files/temp_archive.h"
#include "keys/file_names.h"

namespace morvik::files {

namespace {

class EncryptBatchRun {
  public:
    EncryptBatchRun(SharedSteps& run, const EncryptBatchOptions& options, BatchReport& report)
        : run_(run), ui_(run.ui), options_(options), report_(report) {}

    void Run(const std::vector<std::string>& paths) {
        if (options_.code) {
            code_ = *options_.code;
        } else if (options_.job == EncryptJob::kSimple) {
            code_ = run_.OwnerCodeFromSettings();
            if (code_.empty()) {
                report_.stopped = true;
                return;
            }
        }
        switch (options_.packing) {
            case Packing::kNone:
                EncryptEach(paths);
                break;
            case Packing::kArchiveEach:
                PackAndEncryptEach(paths);
                break;
            case Packing::kOneArchive:
                PackAllAndEncrypt(paths);
                break;
        }
        if (!report_.stopped) {
            ui_.SetStatus("");
        }
    }

  private:
    bool UpFront() const { return options_.input_check == InputCheck::kUpFront; }

    // A notice of the batch's own.
    void Tell(std::string_view text) { ui_.Notice(text); }
    bool Simple() const { return options_.job == EncryptJob::kSimple; }

    // Runs body for one file. A file that is not there (on a command line), or not a regular
    // file, is left out with its message; on a command line a file error leaves out only that
    // file, while a drop ends there, as it always did.
    template <typename Body>
    void ForFile(const std::string& path, Body&& body) {
        try {
            if (!UpFront()) {
                CheckRegularInput(path);
            } else if (!CheckRegularInputThere(path)) {
                ui_.FileErrorNotice(path, base::ErrnoText(ENOENT));
                ++report_.not_done;
                return;
            }
            body();
        } catch (const NotRegularFileError& error) {
            Tell(error.reason());
            ++report_.not_done;
        } catch (const FileError& error) {
            if (!UpFront()) {
                throw;
            }
            ui_.FileErrorNotice(error.path(), error.reason());
            ++report_.not_done;
        }
    }

    // The recipient's code for the item shown as shown: the given code, or the dialog's. false
    // (the batch stops) when the person cancels.
    bool AskCode(const std::string& shown) {
        if (options_.job != EncryptJob::kRecipient || options_.code) {
            return true;
        }
        recipient_.file_name = shown;
        const bool ok = run_.AskRecipientCode(recipient_);
        if (!ok) {
            report_.stopped = true;
            return false;
        }
        code_ = recipient_.code;
        return true;
    }

    void Count(ItemOutcome outcome) {
        if (outcome == ItemOutcome::kDone) {
            ++report_.done;
        } else if (outcome == ItemOutcome::kRefused) {
            ++report_.not_done;
        } else {
            report_.stopped = true;
        }
    }

    // How one file is encrypted: as it comes, with the delete rule right after packing.
    OneFileEncryption OneFile() const {
        OneFileEncryption how;
        how.output_dir = options_.output_dir;
        how.archive_dir = options_.archive_dir;
        how.archive_dir_is_private = options_.archive_dir_is_private;
        how.delete_rule = Simple() ? options_.delete_rule : DeleteRule::kKeep;
        how.existing_archive_question = ExistingArchiveQuestion::kFirst;
        how.delete_original = DeleteOriginal::kAfterPacking;
        return how;
    }

    void EncryptEach(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            run_.CheckStop();
            ForFile(path, [&] {
                const std::string name = keys::GetFileTitlePart(path);
                if (!AskCode(name)) {
                    return;
                }
                Count(EncryptOneAsIs(run_, OneFile(), path, code_));
            });
            if (report_.stopped) {
                return;
            }
        }
    }

    void PackAndEncryptEach(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            run_.CheckStop();
            ForFile(path, [&] { PackAndEncryptOne(path); });
            if (report_.stopped) {
                return;
            }
        }
    }

    void PackAndEncryptOne(const std::string& path) {
        Count(files::PackAndEncryptOne(run_, OneFile(), path, [&]() -> std::optional<std::string> {
            if (!AskCode(path)) {
                return std::nullopt;
            }
            return code_;
        }));
    }

    // The archive's bare name: given, or asked for. nullopt when the person cancels.
    std::optional<std::string> ArchiveName() {
        if (options_.archive_name) {
            return keys::GetFileTitlePart(*options_.archive_name);
        }
        ArchiveNameDialogData dialog;
        const DialogResult result = ui_.RunArchiveNameDialog(dialog, options_.archive_dir);
        if (result != DialogResult::kOk) {
            return std::nullopt;
        }
        return keys::GetFileTitlePart(dialog.archive_name);
    }

    // On a command line every input is looked at before anything is packed: missing ones are
    // left out with their message, and an archive, an encrypted file or a second file of one
    // bare name stops the batch. Gives the inputs to pack; empty when the batch stops.
    std::vector<std::string> CheckUpFront(const std::vector<std::string>& paths) {
        std::vector<std::string> present;
        for (const std::string& path : paths) {
            ForFile(path, [&] { present.push_back(path); });
        }
        std::set<std::string> names;
        for (const std::string& path : present) {
            if (IsLhaArchiveOrEncrypted(path)) {
                Tell(kBatchStopped);
                return {};
            }
            const std::string name = keys::GetFileTitlePart(path);
            if (!names.insert(name).second) {
                Tell(FormatMessage(kDuplicateMember, {path, name}));
                return {};
            }
        }
        return present;
    }

    void PackAllAndEncrypt(const std::vector<std::string>& paths) {
        // The files are compressed ahead, several at once, while the checks, the questions
        // and the loop below run; the loop still adds them in order.
        std::optional<ExpectedAdds> expected(std::in_place, run_.archiver, paths);
        std::vector<std::string> inputs = paths;
        if (UpFront()) {
            inputs = CheckUpFront(paths);
            if (inputs.empty()) {
                report_.stopped = true;
                return;
            }
        }
        const std::optional<std::string> name = ArchiveName();
        if (!name) {
            report_.stopped = true;
            return;
        }
        const std::string archive = JoinPath(options_.archive_dir, *name);
        const bool existed = !options_.archive_dir_is_private && PathExists(archive);
        if (existed) {
            const bool go_on = ui_.Question(FormatMessage(kAddAllToExistingArchive, {*name}));
            if (!go_on) {
                report_.stopped = true;
                return;
            }
        }
        if (!AskCode(*name)) {
            return;
        }
        if (!StoredNameBytes(code_, *name)) {
            Tell(FormatMessage(kNameCannotBeStored, {*name}));
            report_.stopped = true;
            return;
        }

        // Should the batch stop, what it made of the archive goes again, unless the archive
        // held something before or now holds the only copy of a deleted file.
        TempArchive temp(archive, existed);
        std::set<std::string> members;
        for (const std::string& path : inputs) {
            run_.CheckStop();
            bool stop = false;
            ForFile(path, [&] {
                // CheckUpFront has just asked every input this; on the command line the
                // question cost a tenth of the time per file of a large batch.
                if (!UpFront() && IsLhaArchiveOrEncrypted(path)) {
                    Tell(kBatchStopped);
                    stop = true;
                    return;
                }
                // A member is kept under its bare name: a second file of that name would
                // replace the first in the archive, and the delete rule may have removed it.
                const std::string member = keys::GetFileTitlePart(path);
                if (!members.insert(member).second) {
                    Tell(FormatMessage(kDuplicateMember, {path, member}));
                    ++report_.not_done;
                    return;
                }
                ui_.SetStatus(FormatMessage(kCompressing, {path}));
                if (!run_.AddToArchive(archive, path)) {
                    stop = true;
                    return;
                }
                if (Simple()) {
                    run_.ApplyDeleteRule(options_.delete_rule, path, archive, &temp);
                }
            });
            if (stop) {
                report_.stopped = true;
                return;
            }
        }
        expected.reset();
        const ItemOutcome outcome =
            run_.EncryptItem(archive, *name, options_.output_dir, *name, code_);
        Count(outcome);
        if (outcome == ItemOutcome::kDone) {
            temp.RemoveEncrypted();
        } else if (outcome == ItemOutcome::kStop) {
            temp.HoldsOnlyCopy();
        }
    }

    SharedSteps& run_;
    UserInterface& ui_;
    const EncryptBatchOptions& options_;
    BatchReport& report_;
    RecipientDialogData recipient_;  // one for the whole batch: the code carries to the next file
    std::string code_;
};

}  // namespace

void RunEncryptBatch(SharedSteps& run, const EncryptBatchOptions& options,
                     const std::vector<std::string>& paths, BatchReport& report) {
    EncryptBatchRun(run, options, report).Run(paths);
}

}  // namespace morvik::files
