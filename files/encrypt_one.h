#pragma once

// Encrypting one file, as it is or packed into an archive of its own first: what the menu
// commands and the drops share. Private to files/.

#include <functional>
#include <optional>
#include <string>

#include "files/command_options.h"
#include "files/shared_steps.h"

namespace morvik::files {

// When the person is asked whether to add to an archive of the name that already exists.
enum class ExistingArchiveQuestion {
    kFirst,          // before anything else, the code included (a drop)
    kBeforePacking,  // once the file is to be packed and its archive's name fits (the menu)
};

// When the delete rule runs on the original.
enum class DeleteOriginal {
    // As soon as the archive holds the file (a drop): the archive then holds the only copy.
    kAfterPacking,
    kAfterEncrypting,  // once the encrypted file is written (the menu)
};

struct OneFileEncryption {
    std::string output_dir;   // where the encrypted file is created
    std::string archive_dir;  // where the archive is made
    // The archive directory is the command's own: no archive of an earlier run is there.
    bool archive_dir_is_private = false;
    DeleteRule delete_rule = DeleteRule::kKeep;  // kKeep for the recipient job
    ExistingArchiveQuestion existing_archive_question = ExistingArchiveQuestion::kFirst;
    DeleteOriginal delete_original = DeleteOriginal::kAfterPacking;
};

// The code for the file, asked for when it is needed; nullopt when the person cancels.
using CodeSource = std::function<std::optional<std::string>()>;

// Encrypts path as it is into the output directory, then applies the delete rule to it.
ItemOutcome EncryptOneAsIs(SharedSteps& run, const OneFileEncryption& how, const std::string& path,
                           const std::string& code);

// Packs path into an archive named after it with the extension LZH, encrypts the archive and
// removes it once it is safely encrypted. An archive or an encrypted file is encrypted as it
// is, after its notice. kStop when the person cancels the code or a write fails; the wait
// cursor is left to the caller.
ItemOutcome PackAndEncryptOne(SharedSteps& run, const OneFileEncryption& how,
                              const std::string& path, const CodeSource& code);

}  // namespace morvik::files
