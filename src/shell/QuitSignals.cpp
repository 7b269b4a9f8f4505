#include "shell/QuitSignals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vantora {
namespace {

constexpr std::array quitSignals{SIGTERM, SIGHUP, SIGINT};

int readEnd = -1;
int writeEnd = -1;
std::atomic<bool> anyReceived{false};

void onSignal(int number) {
    const int savedError = errno;
    anyReceived.store(true);
    const auto byte = static_cast<unsigned char>(number);
    (void)!::write(writeEnd, &byte, 1);
    errno = savedError;
}

}  // namespace

void QuitSignals::install() {
    if (readEnd >= 0) return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd = ends[0];
    writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : quitSignals) ::sigaction(number, &action, nullptr);
}

bool QuitSignals::received() { return anyReceived.load(); }

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (readEnd < 0) return;
    notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);
}

void QuitSignals::drain() {
    std::array<unsigned char, 64> bytes{};
    bool any = false;
    while (::read(readEnd, bytes.data(), bytes.size()) > 0) any = true;
    if (any) emit arrived();
}

}  // namespace vantora
