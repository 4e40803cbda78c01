/*
 * Reads and stores the main window's outer size through integer settings that carry their own
 * defaults. The status pane's start width goes through a separate setting object, because its
 * default differs from the window's.
 */
#include "shell/window_size.h"

#include "settings/setting_keys.h"

namespace morvik::shell {

namespace {

constexpr settings::IntSetting kWidth{settings::kWindowWidth.section, settings::kWindowWidth.key,
                                      kDefaultOuterWidth};
constexpr settings::IntSetting kHeight{settings::kWindowHeight.section, settings::kWindowHeight.key,
                                       kDefaultOuterHeight};

// With nothing stored the pane starts at 200 + 4 - 22 = 182 pixels, while the window itself gets
// 200.
constexpr settings::IntSetting kWidthForPane{settings::kWindowWidthForStatusPane.section,
                                             settings::kWindowWidthForStatusPane.key,
                                             kDefaultOuterWidth + 4};

}  // namespace

int ReadStartPaneWidth(const settings::Profile& profile) {
    return profile.Get(kWidthForPane) - kPaneWidthAllowance;
}

QSize ReadOuterSize(const settings::Profile& profile) {
    const int height = profile.Get(kHeight);
    const int width = profile.Get(kWidth);
    return QSize(width, height);
}

bool WriteOuterSize(const settings::Profile& profile, QSize outer) {
    // Both writes run before the results are combined, so a failed height does not stop the width
    // from being tried.
    const bool height_written = profile.Write(kHeight, outer.height());
    const bool width_written = profile.Write(kWidth, outer.width());
    return height_written && width_written;
}

}  // namespace morvik::shell
