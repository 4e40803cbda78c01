#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvik::files {

// How a dialog that a command runs ended.
enum class DialogResult { kOk, kCancel };

// Which file the open-file dialog asks for; the window gives each its title and filter.
enum class FileToOpen { kToEncrypt, kToSimpleEncrypt, kToRestore };

// The members of the recipient dialog that its callers fill in and read back.
struct RecipientDialogData {
    std::string file_name;  // the name shown, filled in before every run
    std::string code;       // the recipient's code; kept from one run to the next
};

// The member of the archive name dialog: after kOk a bare name ending in ".LZH".
struct ArchiveNameDialogData {
    std::string archive_name;
};

// The calls that wait for the person: questions, dialogs, and notices, which the person
// acknowledges before the work goes on. Once the work is asked to stop, these are answered
// as Cancel would answer them without reaching the person (see UiThreadForwarder).
class PersonDialogs {
  public:
    virtual ~PersonDialogs() = default;

    // A message with an OK button and the exclamation icon.
    virtual void Notice(std::string_view text) = 0;
    // A message with Yes and No, the question icon, No the default. True for Yes.
    virtual bool Question(std::string_view text) = 0;
    // A message with an OK button and the stop icon.
    virtual void StopNotice(std::string_view text) = 0;
    // A file operation failed in a way the command does not handle: one message naming the
    // file and the system's reason.
    virtual void FileErrorNotice(std::string_view path, std::string_view reason) = 0;

    // The open-file dialog, opening in directory: the chosen file's full path, or nullopt for
    // anything but OK. (The GUI then makes the chosen file's directory its current one.)
    virtual std::optional<std::string> OpenFile(FileToOpen which, const std::string& directory) = 0;
    // One run of the recipient dialog; the members go in and come out.
    virtual DialogResult RunRecipientDialog(RecipientDialogData& dialog) = 0;
    // One run of the archive name dialog, proposing a name in directory.
    virtual DialogResult RunArchiveNameDialog(ArchiveNameDialogData& dialog,
                                              const std::string& directory) = 0;
};

}  // namespace morvik::files
