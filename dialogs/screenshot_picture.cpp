#include "dialogs/screenshot_picture.h"

#include <QPainter>

namespace morvik::dialogs {

QImage FramedShot(const QPixmap& content, const QString& title, const QFont& font) {
    // The grab's size is in device pixels; everything drawn here is laid out in logical
    // pixels and painted at the grab's ratio, so the content is copied pixel for pixel.
    const qreal ratio = content.devicePixelRatio();
    const QSize logical = content.deviceIndependentSize().toSize();
    QImage picture(content.width(), content.height() + qRound(kShotTitleBarHeight * ratio),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(0, 0, logical.width(), kShotTitleBarHeight, QColor(0, 0, 128));
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(QRect(6, 0, logical.width() - 12, kShotTitleBarHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, title);
    painter.drawPixmap(QPoint(0, kShotTitleBarHeight), content);
    painter.end();
    return picture;
}

}  // namespace morvik::dialogs
