#pragma once

#include <QObject>

#include "files/ui_thread.h"

namespace morvik::shell {

// The GUI thread as work on a worker thread sees it: calls are queued to a QObject that lives
// on the GUI thread. Call waits for the call to return (what it throws is thrown again in the
// caller); Post does not wait. Both go through the same event queue, so they run in the order
// they were made. A Call made on the GUI thread itself runs at once.
class QtUiThread final : public QObject, public files::UiThread {
    Q_OBJECT

  public:
    // Lives on the thread that constructs it, which must be the GUI thread.
    explicit QtUiThread(QObject* parent = nullptr) : QObject(parent) {}

    void Call(const std::function<void()>& call) override;
    void Post(std::function<void()> call) override;
};

}  // namespace morvik::shell
