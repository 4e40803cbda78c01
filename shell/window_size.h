#pragma once

#include <QSize>

#include "settings/profile.h"

namespace morvik::shell {

// The main window's outer size without a stored one, in pixels: the smallest that shows every
// control of the file browser whole with the project's fonts.
inline constexpr int kDefaultOuterWidth = 200;
inline constexpr int kDefaultOuterHeight = 292;

// The status pane is this much narrower than the window's outer width, in pixels.
inline constexpr int kPaneWidthAllowance = 22;

// The outer size stored as WX and WY of "DEFAUTL", each with its default when missing.
QSize ReadOuterSize(const settings::Profile& profile);

// The status pane's width until the first size change, in pixels: WX less 22, where a missing
// WX counts 4 pixels more than the window's default width (the pane starts that much wider).
int ReadStartPaneWidth(const settings::Profile& profile);

// Stores the outer size: WY first, then WX. False when a write failed.
bool WriteOuterSize(const settings::Profile& profile, QSize outer);

}  // namespace morvik::shell
