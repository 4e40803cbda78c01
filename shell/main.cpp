// vembra: the desktop program.
#include <QApplication>

#include "files/block_stream.h"
#include "framework/translations.h"
#include "settings/profile.h"
#include "shell/application.h"

namespace {

// Staying in front needs a window system that lets a program ask for it: X11 does, and so
// does XWayland inside a Wayland session; Wayland's own protocol does not.
void PreferX11WhereAvailable() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

}  // namespace

int main(int argc, char** argv) {
    morvik::files::InstallSigbusHandler();
    PreferX11WhereAvailable();
    QApplication application(argc, argv);
    morvik::framework::InstallJapaneseQtTranslations(application);
    // Program file name decides the settings file; the rest of the command line is ignored.
    morvik::shell::CVembraApp vembra(morvik::settings::SettingsPathForProgram(argv[0]));
    if (!vembra.InitInstance()) {
        return 0;
    }
    return QApplication::exec();
}
