#pragma once

#include "update/Manifest.h"
#include "update/Problem.h"
#include "update/Replaceability.h"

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
    virtual AppUpdate::CheckResult check() = 0;
    // The archive's path on disk.
    virtual AppUpdate::Result<std::string> download(const AppUpdate::Info& info) = 0;
    // The unpacked and verified bundle's path, staged beside the target;
    // the archive is gone afterwards.
    virtual AppUpdate::Result<std::string> unpack(const std::string& zipPath, const std::string& version,
                                                  const std::string& target) = 0;
    // Whether the new bundle's program can be started and is that version.
    virtual AppUpdate::Result<void> trialRun(const std::string& bundle, const std::string& version) = 0;
    virtual AppUpdate::Result<void> replace(const std::string& target, const std::string& source,
                                            const std::string& version) = 0;

    // Main thread: these return at once.
    virtual AppUpdate::Result<void> relaunch(const std::string& bundle) = 0;
    // Whether this copy may replace itself, decided as it is asked.
    virtual AppUpdate::Replaceability replaceability() = 0;
    // The running bundle as it was found at start.
    virtual std::string bundlePath() = 0;
};

}  // namespace vantora
