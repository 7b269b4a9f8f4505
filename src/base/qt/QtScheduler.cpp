#include "base/qt/QtScheduler.h"

#include <QMetaObject>
#include <cmath>

namespace vantora {

QtScheduler::QtScheduler() { clock.start(); }

QtScheduler::~QtScheduler() {
    for (auto& [id, timer] : timers) delete timer.data();
}

double QtScheduler::now() const { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }

TimerId QtScheduler::after(double seconds, std::function<void()> work) {
    const TimerId id = nextId++;
    auto* timer = new QTimer(&context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &context, [this, id, timer, work = std::move(work)] {
        timers.erase(id);
        timer->deleteLater();
        work();
    });
    const double milliseconds = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 2e9) : 0.0;
    timer->start(static_cast<int>(std::lround(milliseconds)));
    timers.emplace(id, timer);
    return id;
}

void QtScheduler::cancel(TimerId id) {
    const auto found = timers.find(id);
    if (found == timers.end()) return;
    if (QTimer* timer = found->second.data()) {
        timer->stop();
        timer->deleteLater();
    }
    timers.erase(found);
}

void QtScheduler::post(std::function<void()> work) {
    QMetaObject::invokeMethod(&context, std::move(work), Qt::QueuedConnection);
}

}  // namespace vantora
