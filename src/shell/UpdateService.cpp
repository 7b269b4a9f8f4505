#include "shell/UpdateService.h"

#include "base/Paths.h"
#include "update/io/InstalledCopy.h"
#include "update/io/LastCheck.h"

namespace vantora {

AppUpdate::AutoCheckResult SystemUpdateService::autoCheck() {
    return AppUpdate::autoCheck(words, Paths::dataDir(), true, AppUpdate::defaultIntervalHours);
}

AppUpdate::DownloadResult SystemUpdateService::download(const AppUpdate::Info& info) {
    return AppUpdate::download(info);
}

std::expected<std::string, AppUpdate::InstallFailure> SystemUpdateService::unpack(const std::string& zipPath,
                                                                                  const std::string& version) {
    return AppUpdate::unpack(zipPath, version);
}

std::optional<std::string> SystemUpdateService::startProblem(const std::string& bundle) {
    return AppUpdate::startProblem(bundle);
}

AppUpdate::ReplaceResult SystemUpdateService::replace(const std::string& target, const std::string& source) {
    return AppUpdate::replace(target, source);
}

std::optional<std::string> SystemUpdateService::relaunch(const std::string& bundle) {
    return AppUpdate::relaunch(bundle);
}

bool SystemUpdateService::isInstalledCopy() { return AppUpdate::isInstalledCopy(); }

std::string SystemUpdateService::bundlePath() { return AppUpdate::bundlePath(); }

}  // namespace vantora
