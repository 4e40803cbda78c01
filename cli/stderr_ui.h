#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "files/user_interface.h"

namespace morvik::cli {

// The user interface of the core's steps on a command line: notices and file errors go to
// standard error, each line starting with "vembra-cli: ". The status text and a percentage are
// shown only on a terminal, on one line that is rewritten as the work goes on. Nothing is ever
// asked: the commands take every decision from their arguments, so a question is answered No and a
// dialog is cancelled.
class StderrUi : public files::UserInterface {
  public:
    // interactive: err is a terminal, where the status line may be shown and rewritten.
    StderrUi(std::ostream& err, bool interactive);
    ~StderrUi() override;
    StderrUi(const StderrUi&) = delete;
    StderrUi& operator=(const StderrUi&) = delete;

    // Whether err is the process's standard error and that is a terminal (for interactive).
    static bool IsTerminal(const std::ostream& err);

    bool quit_requested() const { return quit_requested_; }

    void SetStatus(std::string_view text) override;
    void ShowProgress(std::uint64_t done, std::uint64_t total) override;
    void Notice(std::string_view text) override;
    bool Question(std::string_view text) override;
    void StopNotice(std::string_view text) override;
    void FileErrorNotice(std::string_view path, std::string_view reason) override;
    // A failure of vembra-cli's own.
    void Error(std::string_view text);

    std::optional<std::string> OpenFile(files::FileToOpen, const std::string& directory) override;
    files::DialogResult RunRecipientDialog(files::RecipientDialogData& dialog) override;
    files::DialogResult RunArchiveNameDialog(files::ArchiveNameDialogData& dialog,
                                             const std::string& directory) override;

    void RequestQuit() override { quit_requested_ = true; }

  private:
    // Removes the status line so that a message starts on a clean line.
    void ClearStatusLine();
    void WriteLine(std::string_view text);

    std::ostream& err_;
    bool interactive_;
    std::string status_;
    bool status_shown_ = false;
    int last_percent_ = -1;
    bool quit_requested_ = false;
};

}  // namespace morvik::cli
