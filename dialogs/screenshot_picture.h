#pragma once

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace morvik::dialogs {

// Height of the title bar drawn above each screenshot, in logical pixels: the offscreen
// platform draws no window frames, and captions need checking too.
inline constexpr int kShotTitleBarHeight = 20;

// A window's grab under a title bar with its caption, at the grab's own resolution: a grab made
// at a scale factor of 2 has twice the pixels and keeps every one of them.
QImage FramedShot(const QPixmap& content, const QString& title, const QFont& font);

}  // namespace morvik::dialogs
