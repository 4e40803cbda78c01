#pragma once

#include <QFont>
#include <string_view>

namespace morvik::framework {

// The family that stands in for the original's "FixedSys" and "System" fonts: a Japanese
// font that the project's set-up installs. Empty when it is not installed.
QString JapaneseFontFamily();

// The font of a dialog template. "FixedSys" and "System" become the Japanese font at the
// given size; without it, and for any other face, the system's font at that size.
QFont DialogFont(std::string_view face, int points);

}  // namespace morvik::framework
