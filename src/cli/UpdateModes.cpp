#include "cli/UpdateModes.h"

#include "base/Identity.h"
#include "update/io/Check.h"
#include "update/io/Replace.h"
#include "base/AtomicFile.h"
#include "base/FileContents.h"
#include "cli/ModeReports.h"

#include <algorithm>
#include <cstdio>

namespace vantora::UpdateModes {
namespace {

int print(const AppUpdate::ModeReport& report) {
    for (const auto& line : report.lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return report.status;
}

}  // namespace

std::optional<std::string> manifestPath(const std::vector<std::string>& arguments) {
    const auto option = std::find(arguments.begin(), arguments.end(), "--verify-manifest");
    if (option == arguments.end() || option + 1 == arguments.end()) return std::nullopt;
    return *(option + 1);
}

int checkUpdates(const Words& words) {
    const AppUpdate::CheckResult result = AppUpdate::check(words, C::appVersion);
    return print(AppUpdate::checkReport(AppUpdate::manifestURL(), result));
}

int verifyManifest(const std::string& path) {
    // A feed document is never larger than the feed limit; a larger file is unreadable.
    const auto bytes = FileContents::read(path, AppUpdate::maxFeedBytes);
    if (!bytes) return print(AppUpdate::unreadableManifestReport(path));
    return print(AppUpdate::verifyManifestReport(*bytes, C::appVersion));
}

int trialRun() {
    std::printf("%s\n", AppUpdate::trialRunLine(C::appVersion).c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace vantora::UpdateModes
