#include "shell/desktop_identity.h"

#include <QGuiApplication>

namespace morvik::shell {

void PublishDesktopIdentity() {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileId));
    // Qt's X11 windows take the class of WM_CLASS from the application's name; the instance
    // stays the program file's name.
    QCoreApplication::setApplicationName(QString::fromLatin1(kDesktopFileId));
}

}  // namespace morvik::shell
