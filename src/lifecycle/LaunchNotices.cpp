#include "lifecycle/LaunchNotices.h"

#include <utility>

namespace vantora {

LaunchNotices::LaunchNotices(Scheduler& scheduler, std::function<void(const std::string&)> speak)
    : scheduler(scheduler), speak(std::move(speak)) {}

LaunchNotices::~LaunchNotices() { scheduler.cancel(quietTimer); }

void LaunchNotices::add(std::string notice) { notices.push_back(std::move(notice)); }

void LaunchNotices::startQuiet(double seconds) {
    scheduler.cancel(quietTimer);
    quietTimer = scheduler.after(seconds, lifetime.guard([this] {
        quietTimer = 0;
        quietReached = true;
        postIfDue();
    }));
}

void LaunchNotices::soundsReady(const std::vector<std::string>& soundNotices) {
    for (const std::string& notice : soundNotices) add(notice);
    audioReady = true;
    postIfDue();
}

void LaunchNotices::keyPressed() {
    if (posted || !audioReady) return;
    quietReached = true;
    postIfDue();
}

void LaunchNotices::postIfDue() {
    if (posted || !audioReady || !quietReached) return;
    posted = true;
    scheduler.cancel(quietTimer);
    quietTimer = 0;
    if (notices.empty()) return;
    std::string line;
    for (const std::string& notice : notices) {
        if (!line.empty()) line += ' ';
        line += notice;
    }
    speak(line);
}

}  // namespace vantora
