/*
 * Turns resource numbers and toolbar positions into Qt text and images. Texts come from the string
 * table as UTF-8; pictures are XPM files read through Qt's resource system. The program icon and
 * the toolbar strip are assembled from the single-image lookups, and pixmaps need a running
 * QGuiApplication.
 */
#include "framework/resource_text.h"

#include <QPainter>
#include <array>

#include "framework/icon_sizes.h"
#include "res/main_frame_resources.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace morvik::framework {

namespace {

// The position in this list is the image index, so reordering entries changes which picture an
// index gives.
constexpr std::array<const char*, res::kToolbarImageCount> kToolbarFiles = {
    ":/res/images/toolbar/00_stay_front.xpm",      ":/res/images/toolbar/01_restore.xpm",
    ":/res/images/toolbar/02_encrypt.xpm",         ":/res/images/toolbar/03_simple_encrypt.xpm",
    ":/res/images/toolbar/04_password.xpm",        ":/res/images/toolbar/05_about.xpm",
    ":/res/images/toolbar/06_stay_front_drop.xpm", ":/res/images/toolbar/07_archive.xpm",
    ":/res/images/toolbar/08_extract.xpm",
};

}  // namespace

QString ResourceString(int id) {
    // The view carries its own length, so no terminating zero is relied on.
    const std::string_view text = res::LoadString(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPixmap ResourceIcon(int id) {
    switch (id) {
        case res::IDR_MAINFRAME:
            return QPixmap(QStringLiteral(":/res/images/icons/main.xpm"));
        case res::IDI_ABOUT:
            return QPixmap(QStringLiteral(":/res/images/icons/about.xpm"));
        default:
            return {};
    }
}

QIcon ProgramIcon() {
    // The drawing must load, since scaling takes remainders by its width. From 32 pixels, 64 stays
    // sharp while 48 is smoothed.
    const QImage drawing = ResourceIcon(res::IDR_MAINFRAME).toImage();
    QIcon icon;
    for (const int size : kIconSizes) {
        icon.addPixmap(QPixmap::fromImage(ScaledIconImage(drawing, size)));
    }
    return icon;
}

QPixmap ToolbarImage(int index) {
    if (index < 0 || index >= res::kToolbarImageCount) {
        return {};
    }
    return QPixmap(QString::fromLatin1(kToolbarFiles[static_cast<std::size_t>(index)]));
}

QPixmap ToolbarStrip() {
    QPixmap strip(res::kToolbarImageWidth * res::kToolbarImageCount, res::kToolbarImageHeight);
    // A new pixmap's contents are undefined until filled.
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (int i = 0; i < res::kToolbarImageCount; ++i) {
        painter.drawPixmap(i * res::kToolbarImageWidth, 0, ToolbarImage(i));
    }
    return strip;
}

}  // namespace morvik::framework
