#include "shell/qt_ui_thread.h"

#include <QMetaObject>
#include <QThread>
#include <exception>

namespace morvik::shell {

void QtUiThread::Call(const std::function<void()>& call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    std::exception_ptr thrown;
    QMetaObject::invokeMethod(
        this,
        [&call, &thrown] {
            try {
                call();
            } catch (...) {
                thrown = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (thrown) {
        std::rethrow_exception(thrown);
    }
}

void QtUiThread::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

}  // namespace morvik::shell
