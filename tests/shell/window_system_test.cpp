/*
 * Checks how the Qt platform is chosen from the display environment and the plugin directories.
 * Each case expects a platform name, an empty name that leaves the choice to Qt, or a refusal with
 * its message.
 */
#include "shell/window_system.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace morvik::shell {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(WindowSystem, ChoosesX11WhereItCanAndWaylandOnlyWithItsPlugin) {
    // An empty file is enough, so the plugin is recognised by its file name and not by loading it.
    // In the list "have" its directory comes second, so the search must go past the first.
    TempDir with_plugin;
    WriteFile(with_plugin / "libqwayland-generic.so", "");
    TempDir without_plugin;
    WriteFile(without_plugin / "libqxcb.so", "");
    const std::vector<std::string> have = {without_plugin.path(), with_plugin.path()};
    const std::vector<std::string> lack = {without_plugin.path(), "/nonexistent"};

    struct Case {
        const char* name;
        DisplayEnvironment environment;
        // A reference to one of the lists above, which therefore have to outlive the cases.
        const std::vector<std::string>& dirs;
        std::string platform;
        bool refused;
    };
    // With both displays present xcb is named outright. Wayland without an X display needs the
    // plugin, and a platform already chosen by the person is not overridden or refused, even where
    // the plugin is lacking.
    const Case cases[] = {
        {"X11 only", {nullptr, nullptr, ":1"}, lack, "", false},
        {"Wayland with XWayland", {nullptr, "wayland-0", ":1"}, lack, "xcb", false},
        {"Wayland alone, plugin installed",
         {nullptr, "wayland-0", nullptr},
         have,
         "wayland",
         false},
        {"Wayland alone, no plugin", {nullptr, "wayland-0", nullptr}, lack, "", true},
        {"empty DISPLAY is no X", {nullptr, "wayland-0", ""}, lack, "", true},
        {"the person's choice stands", {"offscreen", "wayland-0", nullptr}, lack, "", false},
        {"no display at all: Qt says so", {nullptr, nullptr, nullptr}, lack, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowSystemChoice choice = ChooseWindowSystem(c.environment, c.dirs);
        EXPECT_EQ(choice.platform, c.platform);
        if (c.refused) {
            EXPECT_EQ(choice.refusal,
                      "vembra: this Wayland session has no X display, and Qt's Wayland platform "
                      "plugin is not installed: install the package qt6-wayland");
        } else {
            EXPECT_EQ(choice.refusal, "");
        }
    }
}

}  // namespace
}  // namespace morvik::shell
