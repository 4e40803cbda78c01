#include "dialogs/screenshot_picture.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace morvik::dialogs {
namespace {

// A grab at scale factor 1 and at 2 (twice the device pixels for the same logical size) must
// both come out whole: every device pixel of the grab, under a title bar of the same scale.
TEST(FramedShot, KeepsEveryPixelOfTheGrabAtEachScale) {
    for (const int scale : {1, 2}) {
        const QSize logical(60, 30);
        QPixmap grab(logical * scale);
        grab.setDevicePixelRatio(scale);
        grab.fill(Qt::red);
        const QImage shot = FramedShot(grab, QStringLiteral("title"), QApplication::font());
        const int bar = kShotTitleBarHeight * scale;
        ASSERT_EQ(shot.size(), QSize(logical.width() * scale, logical.height() * scale + bar))
            << "scale " << scale;
        EXPECT_EQ(shot.devicePixelRatio(), scale);
        for (const QPoint corner :
             {QPoint(0, bar), QPoint(shot.width() - 1, bar), QPoint(0, shot.height() - 1),
              QPoint(shot.width() - 1, shot.height() - 1)}) {
            EXPECT_EQ(shot.pixelColor(corner), QColor(Qt::red)) << "scale " << scale;
        }
        // The bar spans the whole width above the content.
        EXPECT_EQ(shot.pixelColor(shot.width() - 1, 0), QColor(0, 0, 128)) << "scale " << scale;
        EXPECT_EQ(shot.pixelColor(shot.width() - 1, bar - 1), QColor(0, 0, 128))
            << "scale " << scale;
    }
}

}  // namespace
}  // namespace morvik::dialogs
