#include "shell/background_commands.h"

#include <QWidget>

#include "files/command_options.h"
#include "files/file_commands.h"
#include "files/ui_thread.h"
#include "files/worker_thread.h"
#include "shell/file_browser_view.h"
#include "shell/qt_ui_thread.h"
#include "shell/qt_user_interface.h"

namespace morvik::shell {

namespace {

files::CommandOptions OptionsOf(const FrameState& state) {
    files::CommandOptions options;
    options.delete_original = files::DeleteRuleFromSetting(state.m_nDeleteOriginal);
    options.delete_encrypted = files::DeleteRuleFromSetting(state.m_nDeleteEncrypted);
    options.lha_compress = state.m_nLhaCompress != 0;
    options.lha_extract = state.m_nLhaExtract != 0;
    options.lha_mode = files::LhaModeFromSetting(state.m_nLhaMode);
    return options;
}

files::CommandPlaces PlacesOf(const FrameState& state) {
    return files::CommandPlaces{state.m_strWorkDir, CurrentDirectory(state.m_strWorkDir)};
}

// What dropped files undergo: the first mode flag that is set, in the order the original
// tested them.
files::DropMode DropModeOf(const FrameState& state) {
    if (state.m_bEncryptMode) {
        return files::DropMode::kEncrypt;
    }
    if (state.m_bSimpleMode) {
        return files::DropMode::kSimpleEncrypt;
    }
    if (state.m_bRestoreMode) {
        return files::DropMode::kRestore;
    }
    return files::DropMode::kNone;
}

}  // namespace

struct BackgroundCommands::Impl {
    Impl(QWidget& main_window, StatusBar*& status_bar, const settings::Profile& settings)
        : ui(main_window, status_bar), profile(settings) {}

    // Runs body on the worker with services of its own; false while earlier work runs.
    bool Start(std::function<void(files::FileCommands&)> body, std::string owner_code,
               BackgroundCommands& runner) {
        const bool started = worker.Start(
            [this, body = std::move(body),
             owner_code = std::move(owner_code)](const files::StopToken& stop) {
                // A stop answers every question still to come, so that the GUI thread can
                // stop the work and wait for it without waiting for itself.
                files::UiThreadForwarder forwarder(ui, ui_thread, &stop);
                files::FileCommands commands(
                    files::CommandServices{forwarder, archiver, profile, owner_code, &stop});
                body(commands);
            },
            [this, &runner] {
                ui_thread.Post([this, &runner] {
                    // The worker stays busy until joined here, so no command can start
                    // between the end of this one and what follows.
                    worker.Wait();
                    ui.EndWork();
                    const bool quit = ui.TakeQuitRequest();
                    if (runner.finished) {
                        runner.finished(quit);
                    }
                });
            });
        if (started) {
            // The end is posted from the worker, so it comes after this on the GUI thread.
            ui.BeginWork();
        }
        return started;
    }

    QtUserInterface ui;
    QtUiThread ui_thread;
    files::LhaArchiverPort archiver;
    const settings::Profile& profile;
    files::WorkerThread worker;
};

BackgroundCommands::BackgroundCommands(QWidget& main_window, StatusBar*& status_bar,
                                       const settings::Profile& profile)
    : impl_(std::make_unique<Impl>(main_window, status_bar, profile)) {}

// Joining here is safe: after the stop the work asks the GUI thread nothing more, and no
// question can be before the person, since the GUI thread is here rather than in its dialog.
BackgroundCommands::~BackgroundCommands() {
    finished = nullptr;
    impl_->worker.RequestStop();
    impl_->worker.Wait();
}

bool BackgroundCommands::busy() const {
    return impl_->worker.busy();
}

bool BackgroundCommands::StartCommand(const FrameState& state, int command) {
    const files::CommandOptions options = OptionsOf(state);
    const files::CommandPlaces places = PlacesOf(state);
    return impl_->Start(
        [command, options, places](files::FileCommands& commands) {
            switch (command) {
                case res::ID_FILE_RESTORE:
                    commands.Restore(options, places);
                    break;
                case res::ID_FILE_ENCRYPT:
                    commands.Encrypt(options, places);
                    break;
                case res::ID_FILE_SIMPLE_ENCRYPT:
                    commands.SimpleEncrypt(options, places);
                    break;
                default:
                    break;
            }
        },
        state.m_strOwnerCode, *this);
}

bool BackgroundCommands::StartDrop(const FrameState& state, std::vector<std::string> paths) {
    const files::DropMode mode = DropModeOf(state);
    if (mode == files::DropMode::kNone) {
        return false;
    }
    const files::CommandOptions options = OptionsOf(state);
    const files::CommandPlaces places = PlacesOf(state);
    return impl_->Start(
        [mode, options, places, paths = std::move(paths)](files::FileCommands& commands) {
            commands.Drop(mode, options, places, paths);
        },
        state.m_strOwnerCode, *this);
}

void BackgroundCommands::RequestStop() {
    impl_->worker.RequestStop();
}

}  // namespace morvik::shell
