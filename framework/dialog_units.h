#pragma once

#include <QFont>
#include <QRect>

#include "res/resource_types.h"

namespace morvik::framework {

// Converts dialog units to pixels with a font's metrics: a horizontal unit is a quarter of the
// average character width, a vertical unit an eighth of the character height.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);

    int base_width() const { return base_width_; }    // pixels
    int base_height() const { return base_height_; }  // pixels

    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect ToPixels(const res::DialogRect& rect) const;

  private:
    int base_width_;
    int base_height_;
};

}  // namespace morvik::framework
