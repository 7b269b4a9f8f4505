#pragma once

#include "base/Scheduler.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <unordered_map>

namespace vantora {

// The scheduler on the Qt event loop of the thread that creates it (the main
// thread). post() may be called from any thread.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    double now() const override;
    TimerId after(double seconds, std::function<void()> work) override;
    void cancel(TimerId id) override;
    void post(std::function<void()> work) override;

private:
    QObject context;
    QElapsedTimer clock;
    TimerId nextId = 1;
    std::unordered_map<TimerId, QPointer<QTimer>> timers;
};

}  // namespace vantora
