#pragma once

#include "base/Words.h"
#include "update/io/Check.h"
#include "update/io/Download.h"
#include "update/io/Replace.h"
#include "update/io/Unpack.h"

#include <expected>
#include <optional>
#include <string>

namespace vantora {

// The update operations the update flow drives. The checking, downloading,
// unpacking, trying and replacing ones block and are called on a worker
// thread; an implementation keeps no state those calls share.
class UpdateService {
public:
    virtual ~UpdateService() = default;

    // A check the user asked for.
    virtual AppUpdate::AutoCheckResult autoCheck() = 0;
    virtual AppUpdate::DownloadResult download(const AppUpdate::Info& info) = 0;
    virtual std::expected<std::string, AppUpdate::InstallFailure> unpack(const std::string& zipPath,
                                                                         const std::string& version) = 0;
    // Why the new bundle's program would not start, or nothing.
    virtual std::optional<std::string> startProblem(const std::string& bundle) = 0;
    virtual AppUpdate::ReplaceResult replace(const std::string& target, const std::string& source) = 0;

    // Main thread: these return at once.
    virtual std::optional<std::string> relaunch(const std::string& bundle) = 0;
    virtual bool isInstalledCopy() = 0;
    virtual std::string bundlePath() = 0;
};

// The real operations, with the support folder, a forced check and the
// usual 24-hour interval.
class SystemUpdateService final : public UpdateService {
public:
    explicit SystemUpdateService(const Words& words) : words(words) {}

    AppUpdate::AutoCheckResult autoCheck() override;
    AppUpdate::DownloadResult download(const AppUpdate::Info& info) override;
    std::expected<std::string, AppUpdate::InstallFailure> unpack(const std::string& zipPath,
                                                                 const std::string& version) override;
    std::optional<std::string> startProblem(const std::string& bundle) override;
    AppUpdate::ReplaceResult replace(const std::string& target, const std::string& source) override;
    std::optional<std::string> relaunch(const std::string& bundle) override;
    bool isInstalledCopy() override;
    std::string bundlePath() override;

private:
    const Words& words;
};

}  // namespace vantora
