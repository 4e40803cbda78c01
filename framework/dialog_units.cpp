#include "framework/dialog_units.h"

#include <QFontMetrics>

namespace morvik::framework {

namespace {

// Rounds units * base / divisor to the nearest pixel, as the original's conversion did.
int Scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
}

// The average width of the 52 Latin letters, rounded: how the original measured a font.
int AverageCharWidth(const QFontMetrics& metrics) {
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int total = metrics.horizontalAdvance(letters);
    return (total / 26 + 1) / 2;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    base_width_ = AverageCharWidth(metrics);
    base_height_ = metrics.height();
}

int DialogUnits::ToPixelsX(int units) const {
    return Scale(units, base_width_, 4);
}

int DialogUnits::ToPixelsY(int units) const {
    return Scale(units, base_height_, 8);
}

QRect DialogUnits::ToPixels(const res::DialogRect& rect) const {
    return QRect(ToPixelsX(rect.x), ToPixelsY(rect.y), ToPixelsX(rect.width),
                 ToPixelsY(rect.height));
}

}  // namespace morvik::framework
