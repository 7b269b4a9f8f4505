#include "shell/SystemUpdateService.h"

#include "shell/ShellTexts.h"
#include "update/io/Check.h"
#include "update/io/Download.h"
#include "update/io/LastCheck.h"
#include "update/io/Replace.h"
#include "update/io/ReplaceRights.h"
#include "update/io/Unpack.h"

namespace vantora {

// A forced check always checks, so there is always a result. Without a
// support folder there is nowhere to stage an update: nothing is offered.
AppUpdate::CheckResult SystemUpdateService::check() {
    if (folders.support.empty()) {
        return std::unexpected(AppUpdate::Problem{AppUpdate::Problem::Kind::notPublished,
                                                  std::string(ShellTexts::noUpdatesWithoutSupportFolder)});
    }
    return *AppUpdate::autoCheck(words, folders.support, true, AppUpdate::defaultIntervalHours, running.installed);
}

AppUpdate::Result<std::string> SystemUpdateService::download(const AppUpdate::Info& info) {
    auto archive = AppUpdate::download(info, folders.downloads);
    if (!archive) return std::unexpected(std::move(archive.error()));
    return std::move(archive->path);
}

AppUpdate::Result<std::string> SystemUpdateService::unpack(const std::string& zipPath, const std::string& version) {
    return AppUpdate::unpack(zipPath, version, folders.staging);
}

AppUpdate::Result<void> SystemUpdateService::trialRun(const std::string& bundle) {
    return AppUpdate::trialRun(bundle);
}

AppUpdate::Result<void> SystemUpdateService::replace(const std::string& target, const std::string& source) {
    auto replaced = AppUpdate::replace(target, source);
    if (!replaced) return std::unexpected(std::move(replaced.error()));
    return {};
}

AppUpdate::Result<void> SystemUpdateService::relaunch(const std::string& bundle) {
    return AppUpdate::relaunch(bundle);
}

AppUpdate::Replaceability SystemUpdateService::replaceability() { return AppUpdate::replaceability(running, home); }

std::string SystemUpdateService::bundlePath() { return running.bundle; }

}  // namespace vantora
