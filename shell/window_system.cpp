/*
 * Picks the Qt platform to ask for before QApplication exists, and turns a fatal Qt message during
 * its construction into one line on stderr. The choice depends on the environment values and
 * plugin directories passed in, and a result with both fields empty changes nothing. The guard
 * swaps Qt's message handler; since a handler is a plain function, it shares the held messages
 * with the guard through one static list.
 */
#include "shell/window_system.h"

#include <QLibraryInfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace morvik::shell {

namespace {

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

bool HasWaylandPlugin(const std::vector<std::string>& plugin_dirs) {
    for (const std::string& dir : plugin_dirs) {
        std::error_code error;
        // With the error_code overload a directory that cannot be opened gives an empty loop
        // instead of an exception, so the search goes on with the next one.
        for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("libqwayland-") && name.ends_with(".so")) {
                return true;
            }
        }
    }
    return false;
}

std::string Shown(const char* value) {
    return IsSet(value) ? std::string(value) : std::string("unset");
}

// A message Qt wrote while the window system was being opened, to be passed on later.
struct HeldMessage {
    QtMsgType type;
    // An owned copy, as the context's pointer need not outlive the handler call.
    std::string category;
    QString text;
};

std::vector<HeldMessage>& HeldMessages() {
    static std::vector<HeldMessage> held;
    return held;
}

void HoldOrRefuse(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Qt aborts once a handler returns from a fatal message, so the program has to end in here.
    // _Exit does not promise to flush stdio, hence the explicit flush.
    if (type == QtFatalMsg) {
        const DisplayEnvironment environment = CurrentDisplayEnvironment();
        std::fprintf(stderr,
                     "vembra: cannot open a window: no display answers (WAYLAND_DISPLAY %s, "
                     "DISPLAY %s)\n",
                     Shown(environment.wayland_display).c_str(),
                     Shown(environment.display).c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    HeldMessages().push_back(
        {type, context.category != nullptr ? context.category : "default", text});
}

}  // namespace

WindowSystemChoice ChooseWindowSystem(const DisplayEnvironment& environment,
                                      const std::vector<std::string>& plugin_dirs) {
    if (IsSet(environment.qpa_platform) || !IsSet(environment.wayland_display)) {
        return {};
    }
    // Tested before the plugin search: with both displays set the answer is xcb, whether or not a
    // Wayland plugin exists.
    if (IsSet(environment.display)) {
        return {"xcb", ""};
    }
    if (!HasWaylandPlugin(plugin_dirs)) {
        return {"",
                "vembra: this Wayland session has no X display, and Qt's Wayland platform "
                "plugin is not installed: install the package qt6-wayland"};
    }
    return {"wayland", ""};
}

DisplayEnvironment CurrentDisplayEnvironment() {
    // The pointers belong to the environment, so a later change to these variables can invalidate
    // them.
    return {std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")};
}

std::vector<std::string> PlatformPluginDirs() {
    std::vector<std::string> dirs;
    // Qt looks in QT_PLUGIN_PATH's directories as well as in its own.
    const QString extra = qEnvironmentVariable("QT_PLUGIN_PATH");
    for (const QString& dir : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        dirs.push_back((dir + QStringLiteral("/platforms")).toStdString());
    }
    dirs.push_back((QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
                       .toStdString());
    return dirs;
}

WindowSystemGuard::WindowSystemGuard() : previous_(qInstallMessageHandler(&HoldOrRefuse)) {}

WindowSystemGuard::~WindowSystemGuard() {
    // The old handler goes back first and the list is emptied by the swap, so anything logged
    // during the replay goes to the old handler and not into the list being walked.
    qInstallMessageHandler(previous_);
    std::vector<HeldMessage> held;
    held.swap(HeldMessages());
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        if (previous_ != nullptr) {
            previous_(message.type, context, message.text);
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(message.text));
        }
    }
}

}  // namespace morvik::shell
