#include "shell/SystemUpdateService.h"

#include "shell/ShellTexts.h"
#include "base/Identity.h"
#include "base/Paths.h"

#include "update/io/Check.h"
#include "update/io/Download.h"
#include "update/io/LastCheck.h"
#include "update/io/Replace.h"
#include "update/io/ReplaceRights.h"
#include "update/io/SwapJournal.h"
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

AppUpdate::Result<std::string> SystemUpdateService::unpack(const std::string& zipPath, const std::string& version,
                                                           const std::string& target) {
    const std::string record = Paths::join(folders.support, AppUpdate::swapRecordFileName);
    const auto staging = AppUpdate::beginStaging(record, target);
    auto unpacked = staging ? AppUpdate::unpack(zipPath, version, staging->path)
                            : AppUpdate::Result<std::string>(std::unexpected(staging.error()));
    AppUpdate::removeDownload(zipPath);
    if (!unpacked) AppUpdate::sweepAfterSwap(record);
    return unpacked;
}

AppUpdate::Result<void> SystemUpdateService::trialRun(const std::string& bundle, const std::string& version) {
    auto tried = AppUpdate::trialRun(bundle, version);
    if (!tried) AppUpdate::sweepAfterSwap(Paths::join(folders.support, AppUpdate::swapRecordFileName));
    return tried;
}

AppUpdate::Result<void> SystemUpdateService::replace(const std::string& target, const std::string& source,
                                                     const std::string& version) {
    const std::string record = Paths::join(folders.support, AppUpdate::swapRecordFileName);
    auto replaced = AppUpdate::swapRecorded(record, target, source, std::string(C::appVersion), version);
    if (!replaced) {
        AppUpdate::sweepAfterSwap(record);
        return std::unexpected(std::move(replaced.error()));
    }
    return {};
}

AppUpdate::Result<void> SystemUpdateService::relaunch(const std::string& bundle) {
    return AppUpdate::relaunch(bundle);
}

AppUpdate::Replaceability SystemUpdateService::replaceability() { return AppUpdate::replaceability(running, home); }

std::string SystemUpdateService::bundlePath() { return running.bundle; }

}  // namespace vantora
