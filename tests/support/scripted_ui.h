#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/paths.h"
#include "files/user_interface.h"

namespace morvik::testing {

// A scripted person at the screen: answers come from queues filled by the test, in order,
// and every call is recorded in `events` so that a test reads what was shown, in order:
//   "status: T", "notice: T", "question: T -> yes|no", "stop: T", "file error: P | R",
//   "open: TITLE", "recipient: NAME | CODE -> ok|cancel",
//   "archive name -> ok|cancel", "cd: DIR" (the file dialog's directory), "quit".
// Progress reports are counted, not recorded.
class ScriptedUi : public files::UserInterface {
  public:
    struct RecipientAnswer {
        files::DialogResult result = files::DialogResult::kOk;
        std::optional<std::string> typed_code;  // nullopt: leave the field as it was
    };
    struct ArchiveNameAnswer {
        files::DialogResult result = files::DialogResult::kOk;
        std::string name;
    };

    std::deque<bool> questions;
    std::deque<std::optional<std::string>> open_files;
    std::deque<RecipientAnswer> recipients;
    std::deque<ArchiveNameAnswer> archive_names;

    std::vector<std::string> events;
    int progress_reports = 0;
    std::pair<std::uint64_t, std::uint64_t> last_progress;  // done, total
    std::string archive_dialog_directory;  // where the last archive name dialog opened
    bool quit_requested = false;

    // What was shown, in order.
    std::vector<std::string> Shown() const { return events; }

    void SetStatus(std::string_view text) override { Record("status: ", text); }
    void ShowProgress(std::uint64_t done, std::uint64_t total) override {
        ++progress_reports;
        last_progress = {done, total};
    }
    void Notice(std::string_view text) override { Record("notice: ", text); }
    bool Question(std::string_view text) override {
        bool yes = false;
        if (questions.empty()) {
            ADD_FAILURE() << "unscripted question: " << text;
        } else {
            yes = questions.front();
            questions.pop_front();
        }
        events.push_back("question: " + std::string(text) + (yes ? " -> yes" : " -> no"));
        return yes;
    }
    void StopNotice(std::string_view text) override { Record("stop: ", text); }
    void FileErrorNotice(std::string_view path, std::string_view reason) override {
        events.push_back("file error: " + std::string(path) + " | " + std::string(reason));
    }
    // The file dialog opens in directory, which the desktop program makes current: recorded
    // as "cd: DIR" before "open: TITLE".
    std::optional<std::string> OpenFile(files::FileToOpen which,
                                        const std::string& directory) override {
        // The titles the desktop program's file dialog shows for each kind.
        const std::string_view title =
            which == files::FileToOpen::kToRestore   ? "復元するファイルの選択"
            : which == files::FileToOpen::kToEncrypt ? "暗号化するファイルの選択"
                                                     : "簡易暗号化するファイルの選択";
        Record("cd: ", directory);
        Record("open: ", title);
        if (open_files.empty()) {
            ADD_FAILURE() << "unscripted file dialog: " << title;
            return std::nullopt;
        }
        std::optional<std::string> chosen = open_files.front();
        open_files.pop_front();
        return chosen;
    }
    files::DialogResult RunRecipientDialog(files::RecipientDialogData& dialog) override {
        if (recipients.empty()) {
            ADD_FAILURE() << "unscripted recipient dialog for " << dialog.file_name;
            return files::DialogResult::kCancel;
        }
        const RecipientAnswer answer = recipients.front();
        recipients.pop_front();
        const std::string shown_code = dialog.code;
        if (answer.typed_code) {
            dialog.code = *answer.typed_code;
        }
        events.push_back("recipient: " + dialog.file_name + " | " + shown_code +
                         (answer.result == files::DialogResult::kOk ? " -> ok" : " -> cancel"));
        return answer.result;
    }
    files::DialogResult RunArchiveNameDialog(files::ArchiveNameDialogData& dialog,
                                             const std::string& directory) override {
        archive_dialog_directory = directory;
        if (archive_names.empty()) {
            ADD_FAILURE() << "unscripted archive name dialog";
            return files::DialogResult::kCancel;
        }
        const ArchiveNameAnswer answer = archive_names.front();
        archive_names.pop_front();
        dialog.archive_name = answer.name;
        events.push_back(std::string("archive name -> ") +
                         (answer.result == files::DialogResult::kOk ? "ok" : "cancel"));
        return answer.result;
    }
    void RequestQuit() override {
        quit_requested = true;
        events.push_back("quit");
    }

  private:
    void Record(std::string_view kind, std::string_view text) {
        events.push_back(std::string(kind) + std::string(text));
    }
};

}  // namespace morvik::testing
