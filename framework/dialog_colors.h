#pragma once

#include <QColor>

class QWidget;

namespace morvik::framework {

// Every dialog and message box of the program: light gray background, black text.
inline const QColor kDialogBackground{192, 192, 192};
inline const QColor kDialogText{0, 0, 0};

// Gives the widget (and its children) the program's dialog colours. Edit fields and lists keep
// a white ground so that typed text stands out.
void ApplyDialogColors(QWidget& widget);

}  // namespace morvik::framework
