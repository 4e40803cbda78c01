#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvik::files {

// The framework's dialog results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// The members of the recipient dialog that its callers fill in and read back.
struct RecipientDialogData {
    std::string m_strFileName;  // the name shown, filled in before every run
    std::string m_strCode;      // the recipient's code; kept from one run to the next
};

// The member of the archive name dialog: after IDOK a bare name ending in ".LZH".
struct ArchiveNameDialogData {
    std::string m_strArchiveName;
};

// Everything a person sees or answers while a command runs reaches the core through this
// interface. The GUI implements it with real windows; tests use a scripted fake that records
// every call. Nothing here blocks but the dialogs and message boxes.
class UserInterface {
  public:
    virtual ~UserInterface() = default;

    // The status bar's message pane, repainted at once.
    virtual void SetStatus(std::string_view text) = 0;
    // Long work: how far the work named by the current status text has got.
    virtual void ShowProgress(std::uint64_t done, std::uint64_t total) = 0;
    // A message with an OK button and the exclamation icon.
    virtual void Notice(std::string_view text) = 0;
    // A message with Yes and No, the question icon, No the default. True for Yes.
    virtual bool Question(std::string_view text) = 0;
    // A message with an OK button and the stop icon.
    virtual void StopNotice(std::string_view text) = 0;
    // A file operation failed in a way the command does not handle: one message naming the
    // file and the system's reason.
    virtual void FileErrorNotice(std::string_view path, std::string_view reason) = 0;

    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // The open-file dialog, opening in the current directory: the chosen file's full path,
    // or nullopt for anything but OK. After OK the chosen file's directory is current.
    virtual std::optional<std::string> OpenFile(std::string_view title,
                                                std::string_view filter) = 0;
    // One run of the recipient dialog: IDOK or IDCANCEL; the members go in and come out.
    virtual int RunRecipientDialog(RecipientDialogData& dialog) = 0;
    // One run of the archive name dialog.
    virtual int RunArchiveNameDialog(ArchiveNameDialogData& dialog) = 0;

    // The text of the file browser's path label: the working directory.
    virtual std::string WorkingDirectoryLabel() = 0;
    // The program's current directory, where bare names live, and making one current.
    virtual std::string CurrentDirectory() = 0;
    virtual void SetCurrentDirectory(const std::string& directory) = 0;

    // Paint the main window now.
    virtual void Repaint() = 0;
    // End the program once the running command returns.
    virtual void RequestQuit() = 0;
};

}  // namespace morvik::files
