/*
 * Gives a widget the fixed dialog colours by overwriting some roles of its current palette and
 * keeping the rest.
 */
#include "framework/dialog_colors.h"

#include <QPalette>
#include <QWidget>

namespace morvik::framework {

void ApplyDialogColors(QWidget& widget) {
    QPalette palette = widget.palette();
    // Both groups get the same colours, so nothing changes when the window loses the focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, kDialogBackground);
        palette.setColor(group, QPalette::Button, kDialogBackground);
        palette.setColor(group, QPalette::WindowText, kDialogText);
        palette.setColor(group, QPalette::ButtonText, kDialogText);
        palette.setColor(group, QPalette::Text, kDialogText);
        palette.setColor(group, QPalette::Base, Qt::white);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, kDialogBackground);
    palette.setColor(QPalette::Disabled, QPalette::Button, kDialogBackground);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    // Base lies behind editable text, so a disabled field blends into the dialog instead of
    // staying white.
    palette.setColor(QPalette::Disabled, QPalette::Base, kDialogBackground);
    widget.setPalette(palette);
    // A child widget does not fill itself with the Window colour unless this is set.
    widget.setAutoFillBackground(true);
}

}  // namespace morvik::framework
