#include "shell/CrashLog.h"

#include "base/AtomicFile.h"
#include "base/Identity.h"
#include "base/FileContents.h"
#include "base/Paths.h"
#include "text/Utf8.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <filesystem>
#include <memory>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace vantora::CrashLog {
namespace {

// Reports and records are a few kilobytes; this keeps a stray huge file
// from exhausting memory at start.
constexpr std::size_t maxReportBytes = 4 * 1024 * 1024;
constexpr int maxStackFrames = 128;

struct Report {
    std::string name;
    std::string path;
};

// The newest file whose name starts with the program's name; the first one
// listed wins a tie, and a file without a readable date is older than any.
std::optional<Report> newestReport(const std::vector<fs::directory_entry>& listing) {
    std::optional<Report> newest;
    std::optional<fs::file_time_type> newestTime;
    for (const fs::directory_entry& entry : listing) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(C::appName)) continue;
        std::error_code error;
        const fs::file_time_type modified = entry.last_write_time(error);
        const bool newer = !error && (!newestTime || modified > *newestTime);
        if (newer) newestTime = modified;
        if (newer || !newest) newest = Report{name, entry.path().string()};
    }
    return newest;
}

std::optional<std::vector<fs::directory_entry>> list(const std::optional<std::string>& folder) {
    std::vector<fs::directory_entry> entries;
    if (!folder) return entries;
    std::error_code error;
    for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(*it);
    }
    if (error) return std::nullopt;
    return entries;
}

std::optional<std::string> readText(const std::string& path) {
    auto contents = FileContents::read(path, maxReportBytes);
    if (!contents || !Utf8::isValid(*contents)) return std::nullopt;
    return std::move(*contents);
}

std::string header(std::chrono::system_clock::time_point now) {
    return std::string(C::appName) + " " + std::string(C::appVersion) + " did not close cleanly. Noticed " +
           formatDate(now) + ".\n";
}

std::string demangled(const char* name) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                               &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

std::string hex(std::uintptr_t value) {
    char text[2 + 2 * sizeof value + 1];
    text[0] = '0';
    text[1] = 'x';
    const auto written = std::to_chars(text + 2, text + sizeof text, value, 16);
    return std::string(text, written.ptr);
}

// "module  address  symbol + offset". Every frame but the innermost holds a
// return address, which may already lie past the end of its function (after
// a call that never returns), so the symbol is looked up one byte earlier.
std::string frameText(void* address, bool isReturnAddress) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(isReturnAddress ? at - 1 : at), &info) == 0 || info.dli_fname == nullptr) {
        return "?  " + hex(at);
    }
    const std::string module = fs::path(info.dli_fname).filename().string();
    const bool named = info.dli_sname != nullptr && info.dli_saddr != nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(named ? info.dli_saddr : info.dli_fbase);
    return module + "  " + hex(at) + "  " + (named ? demangled(info.dli_sname) : module) + " + " + hex(at - base);
}

std::string callStack() {
    void* frames[maxStackFrames];
    const int count = ::backtrace(frames, maxStackFrames);
    std::string stack;
    for (int i = 0; i < count; ++i) {
        if (i > 0) stack += "\n";
        stack += std::to_string(i) + "  " + frameText(frames[i], i > 0);
    }
    return stack;
}

std::string exceptionReason(const std::exception_ptr& exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "";
    }
}

std::string& crashLogPath() {
    static std::string path;
    return path;
}

std::terminate_handler& previousHandler() {
    static std::terminate_handler handler = nullptr;
    return handler;
}

void writeExceptionRecord(const std::exception_ptr& exception) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    const std::string name = type != nullptr ? demangled(type->name()) : "unknown exception";
    const std::string record = formatDate(std::chrono::system_clock::now()) + "\n" + name + ": " +
                               exceptionReason(exception) + "\n" + callStack() + "\n";
    (void)AtomicFile::write(crashLogPath(), Utf8::repaired(record));
}

// Runs on the thread that raised; the marker stays, so the next start
// reports the crash.
[[noreturn]] void onTerminate() {
    if (const std::exception_ptr exception = std::current_exception()) {
        try {
            writeExceptionRecord(exception);
        } catch (...) {
        }
    }
    if (previousHandler() != nullptr) previousHandler()();
    std::abort();
}

}  // namespace

std::string formatDate(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return std::string(text, length);
}

void collectReport(const std::optional<std::string>& reportsFolder, std::chrono::system_clock::time_point now,
                   const Words& words) {
    const auto listing = list(reportsFolder);
    if (!listing) return;
    std::string text = header(now);
    const std::optional<Report> newest = newestReport(*listing);
    if (const auto report = newest ? readText(newest->path) : std::nullopt) {
        text += "Crash report: " + newest->name + "\n\n" + *report;
    } else if (const auto earlier = readText(Paths::crashLog())) {
        text += "\n" + *earlier;
    } else {
        text += std::string(words.noCrashReport) + "\n";
    }
    (void)AtomicFile::write(Paths::crashLog(), text);
}

void installExceptionHandler() {
    crashLogPath() = Paths::crashLog();
    const std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate) previousHandler() = previous;
}

bool begin(const Words& words) {
    std::error_code error;
    const bool crashedLastTime = fs::exists(Paths::runningMarker(), error);
    // Linux keeps no folder of system crash reports: an empty listing.
    if (crashedLastTime) collectReport(std::nullopt, std::chrono::system_clock::now(), words);
    (void)AtomicFile::write(Paths::runningMarker(), std::to_string(::getpid()) + "\n");
    installExceptionHandler();
    return crashedLastTime;
}

void end() {
    std::error_code ignored;
    fs::remove(Paths::runningMarker(), ignored);
}

// The folder name is the fixed "Vantora", the same as the program's name.
std::string notice(const Words& words) {
    return std::string(C::appName) +
           " closed unexpectedly last time. The details are in crash dot log, in the Vantora folder " +
           std::string(words.supportFolderPlace) + ". Help, Show Support Folder opens it.";
}

}  // namespace vantora::CrashLog
