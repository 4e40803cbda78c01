#include "framework/dialog_font.h"

#include <QApplication>
#include <QFontDatabase>

namespace morvik::framework {

namespace {

// Debian's fonts-ipafont-gothic. Its Latin letters are half as wide as its kana and kanji,
// as the original's fonts were, so texts keep the proportions their templates were made for.
constexpr const char* kJapaneseFamilies[] = {"IPAGothic", "IPAゴシック"};

}  // namespace

QString JapaneseFontFamily() {
    const QStringList families = QFontDatabase::families();
    for (const char* family : kJapaneseFamilies) {
        const QString name = QString::fromUtf8(family);
        if (families.contains(name, Qt::CaseInsensitive)) {
            return name;
        }
    }
    return {};
}

QFont DialogFont(std::string_view face, int points) {
    QFont font = QApplication::font();
    if (face == "FixedSys" || face == "System") {
        const QString family = JapaneseFontFamily();
        if (!family.isEmpty()) {
            font = QFont(family);
        }
    }
    font.setPointSize(points);
    return font;
}

}  // namespace morvik::framework
