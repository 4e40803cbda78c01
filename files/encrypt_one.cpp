#include "files/encrypt_one.h"

#include "files/encrypted_header.h"
#include "files/file_tests.h"
#include "files/messages.h"
#include "files/paths.h"
#include "files/stored_name.h"
#include "files/temp_archive.h"
#include "keys/file_names.h"

namespace morvik::files {

ItemOutcome EncryptOneAsIs(SharedSteps& run, const OneFileEncryption& how, const std::string& path,
                           const std::string& code) {
    std::string output;
    const ItemOutcome outcome =
        run.EncryptItem(path, path, how.output_dir, keys::GetFileTitlePart(path), code, &output);
    if (outcome == ItemOutcome::kDone) {
        run.ApplyDeleteRule(how.delete_rule, path, output);
    }
    return outcome;
}

ItemOutcome PackAndEncryptOne(SharedSteps& run, const OneFileEncryption& how,
                              const std::string& path, const CodeSource& code_source) {
    const std::string name = keys::GetFileTitlePart(path);
    const std::string archive_name = keys::ReplaceExtension(name, "LZH");
    const std::string archive = JoinPath(how.archive_dir, archive_name);
    // An archive of that name is the person's own: adding to it, encrypting it and removing
    // it needs their word.
    const bool existed = !how.archive_dir_is_private && PathExists(archive);
    const auto declined = [&] {
        if (!run.ui.Question(FormatMessage(kAddToExistingArchive, {archive_name}))) {
            run.ui.Notice(FormatMessage(kEncryptionCancelled, {path}));
            return true;
        }
        return false;
    };
    if (existed && how.existing_archive_question == ExistingArchiveQuestion::kFirst && declined()) {
        return ItemOutcome::kRefused;
    }
    const std::optional<std::string> code = code_source();
    if (!code) {
        return ItemOutcome::kStop;
    }
    if (IsLhaArchiveOrEncrypted(path)) {
        run.ui.Notice(FormatMessage(kCompressionCancelled, {path}));
        return EncryptOneAsIs(run, how, path, *code);
    }
    // Checked before anything is packed or deleted: a name the file cannot hold would leave
    // an archive that nothing encrypts, possibly holding the only copy of the file.
    if (!StoredNameBytes(*code, archive_name)) {
        run.ui.Notice(FormatMessage(kNameCannotBeStored, {archive_name}));
        return ItemOutcome::kRefused;
    }
    if (existed && how.existing_archive_question == ExistingArchiveQuestion::kBeforePacking &&
        declined()) {
        return ItemOutcome::kRefused;
    }

    run.ui.SetStatus(FormatMessage(kCompressing, {path}));
    TempArchive temp(archive, existed);
    if (!run.AddToArchive(archive, path)) {
        return ItemOutcome::kRefused;
    }
    if (how.delete_original == DeleteOriginal::kAfterPacking) {
        run.ApplyDeleteRule(how.delete_rule, path, archive, &temp);
    }
    std::string output;
    const ItemOutcome outcome =
        run.EncryptItem(archive, archive_name, how.output_dir, name, *code, &output);
    if (outcome == ItemOutcome::kDone) {
        if (how.delete_original == DeleteOriginal::kAfterEncrypting) {
            run.ApplyDeleteRule(how.delete_rule, path, output);
        }
        temp.RemoveEncrypted();
    } else if (outcome == ItemOutcome::kStop) {
        temp.HoldsOnlyCopy();  // a failed write ends the program before any clean-up
    }
    return outcome;
}

}  // namespace morvik::files
