#pragma once

#include <QtGlobal>
#include <string>
#include <vector>

namespace morvik::shell {

// What the program's start makes of the window systems at hand, before QApplication exists.
struct WindowSystemChoice {
    std::string platform;  // for QT_QPA_PLATFORM; empty: leave Qt's choice alone
    std::string refusal;   // when not empty, the one line to print instead of starting
};

// The environment's say: QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY (null when unset).
struct DisplayEnvironment {
    const char* qpa_platform = nullptr;
    const char* wayland_display = nullptr;
    const char* display = nullptr;
};

// Staying in front needs a window system that lets a program ask for it: X11 does, and so
// does XWayland inside a Wayland session; Wayland's own protocol does not. So X11 is taken
// when both are there; a Wayland session without X goes to Wayland, and when Qt's Wayland
// plugin is in none of plugin_dirs the choice is a refusal that says what to install, instead
// of Qt's abort. QT_QPA_PLATFORM, when set, is left alone.
WindowSystemChoice ChooseWindowSystem(const DisplayEnvironment& environment,
                                      const std::vector<std::string>& plugin_dirs);

// The process's environment, and the directories Qt loads platform plugins from.
DisplayEnvironment CurrentDisplayEnvironment();
std::vector<std::string> PlatformPluginDirs();

// For its lifetime (the construction of QApplication), a failure of Qt to open any window
// system ends the program with one line naming the displays and exit status 1, instead of
// Qt's abort with its advice to reinstall. Qt's other messages meanwhile are held back, and
// passed on when the guard ends with the window system open.
class WindowSystemGuard {
  public:
    WindowSystemGuard();
    ~WindowSystemGuard();
    WindowSystemGuard(const WindowSystemGuard&) = delete;
    WindowSystemGuard& operator=(const WindowSystemGuard&) = delete;

  private:
    QtMessageHandler previous_;
};

}  // namespace morvik::shell
