#pragma once

#include <QObject>

#include "files/ui_thread.h"

namespace morvik::shell {

// The GUI thread as work on a worker thread sees it: calls are queued to a QObject that lives
// on the GUI thread and run there in the order they were posted. Calls still queued when it
// goes are dropped with it.
class QtUiThread final : public QObject, public files::UiThread {
    Q_OBJECT

  public:
    // Lives on the thread that constructs it, which must be the GUI thread.
    explicit QtUiThread(QObject* parent = nullptr) : QObject(parent) {}

    void Post(std::function<void()> call) override;
    bool IsCurrent() const override;
};

}  // namespace morvik::shell
