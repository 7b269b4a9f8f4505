#include "update/io/Unpack.h"

#include "base/Paths.h"
#include "update/io/BundleSignature.h"
#include "update/io/Replace.h"
#include "update/Messages.h"
#include "update/io/ZipExtract.h"

#include <algorithm>
#include <filesystem>

namespace vantora::AppUpdate {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> sortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator walk(folder, error), end; !error && walk != end; walk.increment(error)) {
        names.push_back(walk->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool endsWithApp(const std::string& name) {
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".app") == 0;
}

std::unexpected<Problem> failure(Problem::Kind kind, std::string_view phrase) {
    return std::unexpected(Problem{kind, std::string(phrase)});
}

}  // namespace

std::string unpackFolderName(const std::string& version) {
    const bool usable = !version.empty() && version != "." && version != ".." &&
                        version.find('/') == std::string::npos && version.find('\0') == std::string::npos;
    return usable ? version : "new";
}

std::optional<std::string> findApp(const std::string& folder, int depth) {
    const auto names = sortedEntries(folder);
    for (const auto& name : names) {
        if (endsWithApp(name)) return folder + "/" + name;
    }
    if (depth < 1) return std::nullopt;
    for (const auto& name : names) {
        const std::string inner = folder + "/" + name;
        std::error_code error;
        if (!fs::is_directory(inner, error)) continue;
        if (auto found = findApp(inner, 0)) return found;
    }
    return std::nullopt;
}

Result<std::string> unpack(const std::string& zipPath, const std::string& version,
                                                  const std::string& stagingDir,
                                                  const std::vector<std::string>& trustedKeys,
                                                  const ZipExtract::Limits& limits) {
    const std::string folder = Paths::join(stagingDir, unpackFolderName(version));
    std::error_code error;
    fs::remove_all(folder, error);
    error = ZipExtract::makeFolders(folder);
    using Kind = Problem::Kind;
    if (error) return failure(Kind::fileSystem, error.message());
    switch (ZipExtract::extract(zipPath, folder, limits)) {
        case ZipExtract::Outcome::unpacked: break;
        case ZipExtract::Outcome::refused: return failure(Kind::unpackFailed, Text::unpackFailed);
        case ZipExtract::Outcome::tooLarge:
            fs::remove_all(folder, error);
            return failure(Kind::tooLarge, Text::tooLargeToInstall);
    }
    // What is swapped in must be on disk before the swap is.
    if (const std::error_code unsynced = syncTree(folder)) return failure(Kind::fileSystem, unsynced.message());
    const auto bundle = findApp(folder, 1);
    if (!bundle) return failure(Kind::noBundle, Text::noBundle);
    if (!BundleSignature::verify(*bundle, trustedKeys)) return failure(Kind::badSignature, Text::badSignature);
    return *bundle;
}

}  // namespace vantora::AppUpdate
