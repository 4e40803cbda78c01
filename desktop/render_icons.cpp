// morvik-render-icons XPM DIR: renders the program's icon drawing into the sizes of the
// freedesktop icon theme (DIR/SIZExSIZE/morvik.png) and into DIR/scalable/morvik.svg, one
// square per pixel of the drawing, so that the icon stays as crisp as it was drawn.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <cstdio>

#include "framework/icon_sizes.h"

namespace {

// Writes the drawing as SVG, scanning it row by row, and returns false when the file cannot be
// opened or a write fails. An existing file is overwritten.
bool WriteSvg(const QImage& drawing, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << drawing.width() << "\" height=\""
        << drawing.height() << "\" viewBox=\"0 0 " << drawing.width() << ' ' << drawing.height()
        << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < drawing.height(); ++y) {
        // One rectangle per run of equal pixels in a row.
        int x = 0;
        // A row of colours A A B gives a rectangle at x 0 with width 2 and one at x 2 with width
        // 1. Setting x to end makes each run start where the last one stopped.
        while (x < drawing.width()) {
            const QRgb colour = drawing.pixel(x, y);
            int end = x + 1;
            while (end < drawing.width() && drawing.pixel(end, y) == colour) {
                ++end;
            }
            // Fully transparent runs are left out, so the background shows through there.
            if (qAlpha(colour) != 0) {
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                    << "\" height=\"1\" fill=\"" << QColor(colour).name(QColor::HexRgb) << "\"";
                // The hex colour name carries no alpha, so partial transparency needs its own
                // attribute: an alpha of 51 becomes 0.2.
                if (qAlpha(colour) != 255) {
                    out << " fill-opacity=\"" << qAlpha(colour) / 255.0 << "\"";
                }
                out << "/>\n";
            }
            x = end;
        }
    }
    out << "</svg>\n";
    // Text may still sit in the stream's buffer; without the flush, the error test below could
    // miss a failed write.
    out.flush();
    return file.error() == QFile::NoError;
}

}  // namespace

// Exits with 2 for a wrong argument count and 1 for a bad image or a failed write. It stops at the
// first failure, and icons written before it stay in place.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: morvik-render-icons XPM DIRECTORY\n");
        return 2;
    }
    // An image that cannot be loaded stays null through the conversion, so the one test below
    // covers it.
    const QImage drawing =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (drawing.isNull() || drawing.width() != drawing.height()) {
        std::fprintf(stderr, "morvik-render-icons: %s is no square image\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (const int size : morvik::framework::kIconSizes) {
        // Both markers take the same argument: size 48 gives "48x48".
        const QString dir = QStringLiteral("%1x%1").arg(size);
        // The directory has to exist before the save; mkpath also succeeds when it is already
        // there.
        if (!out.mkpath(dir) ||
            !morvik::framework::ScaledIconImage(drawing, size)
                 .save(out.filePath(dir + QStringLiteral("/morvik.png")), "PNG")) {
            std::fprintf(stderr, "morvik-render-icons: cannot write the %d pixel icon\n", size);
            return 1;
        }
    }
    if (!out.mkpath(QStringLiteral("scalable")) ||
        !WriteSvg(drawing, out.filePath(QStringLiteral("scalable/morvik.svg")))) {
        std::fprintf(stderr, "morvik-render-icons: cannot write the scalable icon\n");
        return 1;
    }
    return 0;
}
