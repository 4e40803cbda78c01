// vembra: the desktop program.
#include <QApplication>
#include <cstdio>
#include <optional>

#include "files/block_stream.h"
#include "framework/translations.h"
#include "settings/profile.h"
#include "shell/application.h"
#include "shell/desktop_identity.h"
#include "shell/early_options.h"
#include "shell/window_system.h"

int main(int argc, char** argv) {
    morvik::files::InstallSigbusHandler();
    // An answered option ends the program here, with the answer as exit status, before a window
    // system is chosen.
    if (const std::optional<int> answered = morvik::shell::AnswerEarlyOptions(argc, argv)) {
        return *answered;
    }
    const morvik::shell::WindowSystemChoice choice = morvik::shell::ChooseWindowSystem(
        morvik::shell::CurrentDisplayEnvironment(), morvik::shell::PlatformPluginDirs());
    if (!choice.refusal.empty()) {
        std::fprintf(stderr, "%s\n", choice.refusal.c_str());
        return 1;
    }
    // Qt reads this variable while QApplication is constructed, so it has to be set earlier; an
    // empty choice leaves the environment as it is.
    if (!choice.platform.empty()) {
        qputenv("QT_QPA_PLATFORM", choice.platform.c_str());
    }
    morvik::shell::PublishDesktopIdentity();
    // The optional lets reset() end the guard right after the QApplication constructor instead of
    // at the end of main.
    std::optional<morvik::shell::WindowSystemGuard> guard(std::in_place);
    QApplication application(argc, argv);
    guard.reset();
    morvik::framework::InstallJapaneseQtTranslations(application);
    // Program file name decides the settings file; the rest of the command line is ignored.
    morvik::shell::CVembraApp vembra(morvik::settings::SettingsPathForProgram(argv[0]));
    // Without a successful start the event loop is never entered, and the exit status is still 0.
    if (!vembra.InitInstance()) {
        return 0;
    }
    return QApplication::exec();
}
