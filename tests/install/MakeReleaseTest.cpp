// tools/release/make-release: the release is the install tree, signed.
#include "base/Identity.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"
#include "support/TestKeys.h"
#include "update/Crypto.h"
#include "update/io/BundleSignature.h"
#include "update/io/Unpack.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace vantora {
namespace {

namespace fs = std::filesystem;

std::set<std::string> filesUnder(const std::string& root) {
    std::set<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_directory()) files.insert(fs::relative(item.path(), root).generic_string());
    }
    return files;
}

class MakeRelease : public ::testing::Test {
protected:
    MakeRelease() {
        std::ofstream(keyFile) << AppUpdate::encodeBase64(seed) << "\n";
        fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write);
    }

    // Runs make-release with the release tool that trusts the test key, or
    // with the build's own tool.
    testing::ProgramRun makeRelease(const std::string& version, bool buildsOwnTool = false) {
        const std::string tool = buildsOwnTool ? "" : "VANTORA_RELEASE_TOOL='" VANTORA_RELEASE_TOOL_TEST_KEYS "'";
        return testing::runProgram(VANTORA_MAKE_RELEASE,
                                   "'" VANTORA_BUILD_DIR "' --version " + version +
                                       " --url https://example.invalid/Vantora-" + version + ".zip --key '" + keyFile +
                                       "' --out '" + out + "' 2>&1",
                                   tool);
    }

    testing::ScratchFolder scratch;
    const std::string seed = AppUpdate::testing::trustedSeed;
    const std::string keyFile = scratch.file("release.key");
    const std::string out = scratch.file("out");
};

TEST_F(MakeRelease, SignsAndPacksExactlyWhatIsInstalled) {
    const auto made = makeRelease(std::string(C::appVersion));
    if (VANTORA_SANITIZED) {
        // A release is never made of a sanitizer build.
        EXPECT_EQ(made.exitStatus, 1);
        EXPECT_NE(made.output.find("is a sanitizer build"), std::string::npos) << made.output;
        EXPECT_FALSE(fs::exists(out));
        return;
    }
    ASSERT_EQ(made.exitStatus, 0) << made.output;
    const std::string archive = out + "/Vantora-" + std::string(C::appVersion) + ".zip";
    ASSERT_TRUE(fs::is_regular_file(archive)) << made.output;

    const std::vector<std::string> trusted{AppUpdate::publicKeyB64ForSeed(seed)};
    const auto unpacked = AppUpdate::unpack(archive, std::string(C::appVersion), scratch.file("staging"), trusted);
    ASSERT_TRUE(unpacked) << unpacked.error().sentence;
    EXPECT_TRUE(AppUpdate::BundleSignature::verify(*unpacked, trusted));

    ASSERT_EQ(testing::runProgram(VANTORA_CMAKE, "--install '" VANTORA_BUILD_DIR "' --component bundle --prefix '" +
                                                     scratch.file("installed") + "' >/dev/null")
                  .exitStatus,
              0);
    auto installed = filesUnder(scratch.file("installed/Vantora.app"));
    installed.insert(AppUpdate::BundleSignature::file);
    EXPECT_EQ(filesUnder(*unpacked), installed);
    EXPECT_EQ(testing::ScratchFolder::read(*unpacked + "/vantora"),
              testing::ScratchFolder::read(scratch.file("installed/Vantora.app/vantora")));

    const auto feed = nlohmann::json::parse(testing::ScratchFolder::read(out + "/" + std::string(C::feedFileName)));
    EXPECT_EQ(feed["manifest"]["version"], std::string(C::appVersion));
}

TEST_F(MakeRelease, RefusesAKeyTheBuildDoesNotTrust) {
    if (VANTORA_SANITIZED) GTEST_SKIP() << "a release is never made of a sanitizer build";
    const auto made = makeRelease(std::string(C::appVersion), true);
    EXPECT_EQ(made.exitStatus, 1);
    EXPECT_NE(made.output.find("the feed does not verify with the keys this build trusts"), std::string::npos)
        << made.output;
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
}

TEST_F(MakeRelease, RefusesAVersionOtherThanTheBuilds) {
    const auto made = makeRelease("9.9.9");
    EXPECT_EQ(made.exitStatus, 1);
    EXPECT_NE(made.output.find("is not the version of the build"), std::string::npos) << made.output;
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace vantora
