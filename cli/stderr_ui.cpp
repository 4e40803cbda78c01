#include "cli/stderr_ui.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "base/shown_text.h"

namespace morvik::cli {

namespace {

// Carriage return, then the terminal's "erase to the end of the line".
constexpr std::string_view kEraseLine = "\r\x1b[K";

}  // namespace

StderrUi::StderrUi(std::ostream& err, bool interactive) : err_(err), interactive_(interactive) {}

StderrUi::~StderrUi() {
    ClearStatusLine();
    err_.flush();
}

bool StderrUi::IsTerminal(const std::ostream& err) {
    return &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
}

void StderrUi::ClearStatusLine() {
    if (status_shown_) {
        err_ << kEraseLine;
        status_shown_ = false;
    }
}

void StderrUi::WriteLine(std::string_view text) {
    ClearStatusLine();
    // Each line of a message names the program, so that a script's log shows where it came
    // from even when the desktop program's texts span several lines. The messages escape what
    // they quote; escaping here catches what comes from elsewhere (a reason given by the
    // archiver or the system), so that nothing written can drive the terminal.
    const std::string shown = base::ShownLines(text);
    const std::string_view lines = shown;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = lines.find('\n', start);
        err_ << "vembra-cli: " << lines.substr(start, end - start) << '\n';
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    err_ << std::flush;
}

void StderrUi::SetStatus(std::string_view text) {
    status_ = base::ShownText(text);
    last_percent_ = -1;
    if (!interactive_) {
        return;
    }
    ClearStatusLine();
    if (!status_.empty()) {
        err_ << status_ << std::flush;
        status_shown_ = true;
    }
}

void StderrUi::ShowProgress(std::uint64_t done, std::uint64_t total) {
    if (!interactive_ || total == 0 || status_.empty()) {
        return;
    }
    const int percent = static_cast<int>(std::min<std::uint64_t>(done, total) * 100 / total);
    if (percent == last_percent_) {
        return;
    }
    last_percent_ = percent;
    err_ << kEraseLine << status_ << ' ' << percent << '%' << std::flush;
    status_shown_ = true;
}

void StderrUi::Notice(std::string_view text) {
    WriteLine(text);
}

bool StderrUi::Question(std::string_view text) {
    WriteLine(text);
    return false;
}

void StderrUi::StopNotice(std::string_view text) {
    // The stop notice of a failed extraction carries the archiver's reason on its second line;
    // like every line, it is marked as vembra-cli's.
    WriteLine(text);
}

void StderrUi::FileErrorNotice(std::string_view path, std::string_view reason) {
    std::string text = base::ShownText(path);
    text += ": ";
    text += reason;
    Error(text);
}

void StderrUi::Error(std::string_view text) {
    WriteLine(text);
}

std::optional<std::string> StderrUi::OpenFile(files::FileToOpen, const std::string&) {
    return std::nullopt;
}

files::DialogResult StderrUi::RunRecipientDialog(files::RecipientDialogData&) {
    return files::DialogResult::kCancel;
}

files::DialogResult StderrUi::RunArchiveNameDialog(files::ArchiveNameDialogData&,
                                                   const std::string&) {
    return files::DialogResult::kCancel;
}

}  // namespace morvik::cli
