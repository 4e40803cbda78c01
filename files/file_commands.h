#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "files/archiver_port.h"
#include "files/block_stream.h"
#include "files/command_options.h"
#include "files/stop_token.h"
#include "files/user_interface.h"
#include "settings/profile.h"

namespace morvik::files {

// What every command works with.
struct CommandServices {
    UserInterface& ui;
    ArchiverPort& archiver;
    // The settings: simple encryption reads the owner's code from them at every run.
    const settings::Profile& profile;
    // The owner's code established by the password gate: the key of every restore.
    std::string owner_code;
    // Set by the person (closing the window) or a signal to stop long work; may be null.
    const StopToken* stop = nullptr;
    std::size_t buffer_size = kDefaultStreamBuffer;
};

// The directories a command of the desktop program works in: the file browser's path label,
// where the menu commands write, and the program's current directory, where dropped files are
// written and bare names live.
struct CommandPlaces {
    std::string work_dir;
    std::string current_dir;
};

enum class EncryptJob {
    kRecipient,  // for the holder of a code typed into the recipient dialog (or given)
    kSimple,     // for the owner, with the code registered in the settings
};

// How a batch packs its files before encrypting them.
enum class Packing { kNone, kArchiveEach, kOneArchive };

// When a batch looks at its inputs.
enum class InputCheck {
    // As each file comes (dropped files): a missing one is taken for an encrypted file.
    kAsTheyCome,
    // Before any work (files named on a command line): a missing one is reported as missing
    // and left out; with one archive for all, an archive, an encrypted file or two files of
    // one bare name stop the batch before anything is packed.
    kUpFront,
};

// Every choice of an encrypting batch, explicit.
struct EncryptBatchOptions {
    EncryptJob job = EncryptJob::kSimple;
    // The key when it is known beforehand. Otherwise the recipient job runs the recipient
    // dialog for each file and the simple job reads the owner's code from the settings.
    std::optional<std::string> code;
    Packing packing = Packing::kNone;
    // kOneArchive: the archive's bare name, or nullopt to ask for it with the dialog.
    std::optional<std::string> archive_name;
    std::string output_dir;   // where the encrypted files are created
    std::string archive_dir;  // where archives are made
    // The archive directory is this batch's own: nothing of an earlier run is there to add to,
    // so no question is asked about existing archives.
    bool archive_dir_is_private = false;
    DeleteRule delete_rule = DeleteRule::kKeep;  // on originals; only the simple job deletes
    InputCheck input_check = InputCheck::kAsTheyCome;
};

// Every choice of a restoring batch, explicit.
struct RestoreBatchOptions {
    std::string output_dir;  // where the restored files are created
    // Whether texts show the restored file with its directory (or by its bare name).
    bool show_output_dir = true;
    bool extract = false;                        // unpack a restored LHA archive
    std::string extract_dir;                     // where its members go
    DeleteRule delete_rule = DeleteRule::kKeep;  // on the encrypted files
    // The status text while a file is restored: "を復元中..." or "を処理中...".
    std::string_view status_suffix;
    InputCheck input_check = InputCheck::kAsTheyCome;
};

// What became of a batch's files.
struct BatchReport {
    std::size_t done = 0;      // files (or the one archive) encrypted or restored
    std::size_t not_done = 0;  // refused, skipped or failed
    bool stopped = false;      // the batch ended early (cancel, stop, write failure, file error)
    bool all_done() const { return not_done == 0 && !stopped; }
};

// The file commands of the desktop program and vembra-cli. Each runs to its end inside one
// call, on whatever thread calls it, talking to the person only through the services'
// UserInterface. A file error that a command does not handle ends it with one message naming
// the file and the system's reason; any other failure ends it with one message too. Whichever
// way a command ends, no temporary archive of its own is left behind unless it may hold the
// only copy of a file, or a failed write has ended the program. The wait cursor is the
// window's: it knows when a command runs.
class FileCommands {
  public:
    explicit FileCommands(CommandServices services) : services_(std::move(services)) {}

    // The three menu commands with drag-and-drop mode off: choose a file in the file dialog
    // (opening in the working directory), then encrypt it for a recipient, for the owner, or
    // restore it into the working directory.
    void Encrypt(const CommandOptions& options, const CommandPlaces& places);
    void SimpleEncrypt(const CommandOptions& options, const CommandPlaces& places);
    void Restore(const CommandOptions& options, const CommandPlaces& places);

    // Files dropped on the window, full paths in the order given, processed by mode; kNone
    // leaves them alone.
    void Drop(DropMode mode, const CommandOptions& options, const CommandPlaces& places,
              const std::vector<std::string>& paths);

    // The batches behind the drops, with every choice explicit.
    BatchReport EncryptBatch(const EncryptBatchOptions& options,
                             const std::vector<std::string>& paths);
    BatchReport RestoreBatch(const RestoreBatchOptions& options,
                             const std::vector<std::string>& paths);

  private:
    CommandServices services_;
};

}  // namespace morvik::files
