#pragma once

#include "base/Words.h"
#include "lifecycle/UpdateService.h"
#include "update/io/InstalledCopy.h"

#include <string>
#include <utility>

namespace vantora {

// The real update operations: a forced check with the usual 24-hour
// interval, in the folders the program names, for the copy that was
// running at start; the new copy is staged in a private folder beside the
// installed one, which a step that fails clears at once.
class SystemUpdateService final : public UpdateService {
public:
    struct Folders {
        std::string support;   // the last-check record and the swap's record
        std::string downloads; // where archives are saved
    };

    SystemUpdateService(const Words& words, Folders folders, AppUpdate::RunningCopy running, std::string home)
        : words(words), folders(std::move(folders)), running(std::move(running)), home(std::move(home)) {}

    AppUpdate::CheckResult check() override;
    AppUpdate::Result<std::string> download(const AppUpdate::Info& info) override;
    AppUpdate::Result<std::string> unpack(const std::string& zipPath, const std::string& version,
                                          const std::string& target) override;
    AppUpdate::Result<void> trialRun(const std::string& bundle, const std::string& version) override;
    AppUpdate::Result<void> replace(const std::string& target, const std::string& source,
                                    const std::string& version) override;
    AppUpdate::Result<void> relaunch(const std::string& bundle) override;
    AppUpdate::Replaceability replaceability() override;
    std::string bundlePath() override;

private:
    const Words& words;
    const Folders folders;
    const AppUpdate::RunningCopy running;
    const std::string home;
};

}  // namespace vantora
