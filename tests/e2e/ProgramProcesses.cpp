#include "ProgramProcesses.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>

namespace vantora::testing {

std::string run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    return process.readAllStandardOutput().trimmed().toStdString();
}

void pressKeys(const QStringList& names) { run("xdotool", QStringList{"key", "--delay", "150"} + names); }

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QThread::msleep(50);
    }
    return true;
}

std::vector<std::string> accessibleTree() {
    const std::string dump = run("/usr/bin/python3", {QStringLiteral(VANTORA_ACCESSIBLE_TREE), "Vantora"});
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < dump.size();) {
        const std::size_t end = std::min(dump.find('\n', start), dump.size());
        lines.push_back(dump.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
        parts.push_back(line.substr(start, bar - start));
    parts.push_back(line.substr(start));
    return parts;
}

}  // namespace vantora::testing
