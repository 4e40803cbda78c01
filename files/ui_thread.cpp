#include "files/ui_thread.h"

namespace morvik::files {

// Posted calls copy their texts and hold only the target: the caller's views, and this
// forwarder itself, may be gone by the time the UI thread runs them.

void UiThreadForwarder::SetStatus(std::string_view text) {
    ui_thread_.Post([&target = target_, copy = std::string(text)] { target.SetStatus(copy); });
}

void UiThreadForwarder::ShowProgress(std::uint64_t done, std::uint64_t total) {
    ui_thread_.Post([&target = target_, done, total] { target.ShowProgress(done, total); });
}

void UiThreadForwarder::Notice(std::string_view text) {
    ui_thread_.Call([&] { target_.Notice(text); });
}

bool UiThreadForwarder::Question(std::string_view text) {
    bool yes = false;
    ui_thread_.Call([&] { yes = target_.Question(text); });
    return yes;
}

void UiThreadForwarder::StopNotice(std::string_view text) {
    ui_thread_.Call([&] { target_.StopNotice(text); });
}

void UiThreadForwarder::FileErrorNotice(std::string_view path, std::string_view reason) {
    ui_thread_.Call([&] { target_.FileErrorNotice(path, reason); });
}

void UiThreadForwarder::BeginWaitCursor() {
    ui_thread_.Post([&target = target_] { target.BeginWaitCursor(); });
}

void UiThreadForwarder::EndWaitCursor() {
    ui_thread_.Post([&target = target_] { target.EndWaitCursor(); });
}

std::optional<std::string> UiThreadForwarder::OpenFile(std::string_view title,
                                                       std::string_view filter,
                                                       const std::string& directory) {
    std::optional<std::string> chosen;
    ui_thread_.Call([&] { chosen = target_.OpenFile(title, filter, directory); });
    return chosen;
}

DialogResult UiThreadForwarder::RunRecipientDialog(RecipientDialogData& dialog) {
    DialogResult result = DialogResult::kCancel;
    ui_thread_.Call([&] { result = target_.RunRecipientDialog(dialog); });
    return result;
}

DialogResult UiThreadForwarder::RunArchiveNameDialog(ArchiveNameDialogData& dialog,
                                                     const std::string& directory) {
    DialogResult result = DialogResult::kCancel;
    ui_thread_.Call([&] { result = target_.RunArchiveNameDialog(dialog, directory); });
    return result;
}

void UiThreadForwarder::Repaint() {
    ui_thread_.Post([&target = target_] { target.Repaint(); });
}

void UiThreadForwarder::RequestQuit() {
    ui_thread_.Call([this] { target_.RequestQuit(); });
}

}  // namespace morvik::files
