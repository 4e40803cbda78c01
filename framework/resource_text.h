#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace morvik::framework {

// String resource id as text; empty when the table has none.
QString ResourceString(int id);

// The icon resource (res::IDR_MAINFRAME or res::IDI_ABOUT), 32 x 32 pixels.
QPixmap ResourceIcon(int id);

// The program's icon (res::IDR_MAINFRAME) in every size of kIconSizes, for the windows'
// title bars and task switchers.
QIcon ProgramIcon();

// One image of the toolbar strip, 16 x 15 pixels, and the whole strip (144 x 15).
QPixmap ToolbarImage(int index);
QPixmap ToolbarStrip();

}  // namespace morvik::framework
