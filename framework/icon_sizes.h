#pragma once

#include <QImage>
#include <array>

namespace morvik::framework {

// The sizes desktops ask a program's icon for most, in pixels: the icon theme's files and
// the icon every window of the program carries.
inline constexpr std::array kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// The drawing at size x size. Whole multiples keep every drawn pixel a sharp square; other
// sizes are smoothed.
inline QImage ScaledIconImage(const QImage& drawing, int size) {
    const bool whole = size % drawing.width() == 0 || drawing.width() % size == 0;
    return drawing.scaled(
        size, size, Qt::IgnoreAspectRatio,
        whole && size >= drawing.width() ? Qt::FastTransformation : Qt::SmoothTransformation);
}

}  // namespace morvik::framework
