/*
 * A posted call goes through Qt's event queue even from the GUI thread, so it never runs inside
 * Post.
 */
#include "shell/qt_ui_thread.h"

#include <QMetaObject>
#include <QThread>

namespace morvik::shell {

void QtUiThread::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

bool QtUiThread::IsCurrent() const {
    return QThread::currentThread() == thread();
}

}  // namespace morvik::shell
