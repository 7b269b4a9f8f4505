#include "update/io/Check.h"
#include "update/io/Download.h"
#include "update/io/Replace.h"
#include "update/io/Unpack.h"

#include "base/Identity.h"
#include "BundleMaker.h"
#include "LocalHttpsServer.h"
#include "support/TestKeys.h"
#include "support/ScratchFolder.h"
#include "update/Crypto.h"
#include "update/Messages.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace vantora::AppUpdate {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using Release::ZipItem;
using vantora::testing::ScratchFolder;

class UpdateEndToEnd : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<LocalHttpsServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server->running());
        fs::remove_all(server->folder());
        fs::create_directories(server->folder());
    }

    Transport transport() const { return {server->caFile(), std::chrono::seconds(40)}; }
    std::string archiveURL() const { return server->url("/Vantora-9.9.9.zip"); }
    std::string archivePath() const { return server->folder() + "/Vantora-9.9.9.zip"; }

    // Runs the release tool on a fresh bundle of that version, signing with the trusted key.
    void releaseWithTool(const std::string& version) {
        const std::string keyFile = scratch.path() + "/publisher.key";
        writeFile(keyFile, encodeBase64(trustedSeed) + "\n");
        fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write);
        const std::string bundle = makeBundle(scratch.path() + "/build-" + std::to_string(++builds), "new");
        writeFile(bundle + "/vantora", "#!/bin/sh\necho '" + AppUpdate::trialRunLine(version) + "'\n");
        const std::string command = std::string(VANTORA_RELEASE_TOOL) + " pack --bundle '" + bundle + "' --version " +
                                    version + " --url " + archiveURL() + " --key '" + keyFile + "' --out '" +
                                    server->folder() + "' --notes 'Faster lists.' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Publishes an archive made of these items, announced by a trusted manifest with its checksum.
    void releaseItems(const std::vector<ZipItem>& items) {
        ASSERT_TRUE(Release::writeZip(archivePath(), items));
        const nlohmann::json manifest = {{"version", "9.9.9"}, {"url", archiveURL()},
                                         {"sha256", sha256Hex(readFile(archivePath()))}};
        writeFile(server->folder() + "/" + std::string(C::feedFileName), Release::signedFeed(manifest, trustedSeed));
    }

    std::vector<ZipItem> signedNewBundle() {
        const std::string build = scratch.path() + "/build-" + std::to_string(++builds);
        return signedItems(makeBundle(build, "new"), trustedSeed);
    }

    struct Outcome {
        std::string stage;
        std::string message;
    };

    // The whole road the program takes: check, download, unpack, swap.
    Outcome install(const std::string& target) {
        const Feed feed{server->url("/" + std::string(C::feedFileName)), {keyFor(trustedSeed)}, transport()};
        const CheckResult checked = check(Words::of(Words::Profile::mac), "2.1.0", feed);
        if (!offersNewer(checked)) return {"check", sentenceOf(checked)};
        const auto downloaded = download(checked->release, scratch.path() + "/tmp", transport());
        if (!downloaded) return {"download", downloaded.error().sentence};
        const auto staging = makeStagingFolder(target);
        if (!staging) return {"staging", staging.error().sentence};
        const auto unpacked = unpack(downloaded->path, checked->release.version, staging->path, {keyFor(trustedSeed)});
        if (!unpacked) return {"unpack", unpacked.error().sentence};
        const auto replaced = replace(target, *unpacked);
        staged = *unpacked;
        return replaced ? Outcome{"done", *replaced} : Outcome{"replace", replaced.error().sentence};
    }

    // Where the last install staged the new copy, and the old one lies after the swap.
    std::string staged;

    static inline std::unique_ptr<LocalHttpsServer> server;
    ScratchFolder scratch;
    int builds = 0;
};

TEST_F(UpdateEndToEnd, InstallsARelease999MadeByTheReleaseTool) {
    releaseWithTool("9.9.9");
    const std::string target = makeBundle(scratch.path() + "/Applications", "old");
    const Outcome outcome = install(target);
    EXPECT_EQ(outcome.stage, "done") << outcome.message;
    EXPECT_EQ(readFile(target + "/states.json"), "{\"version\": \"new\"}");
    EXPECT_EQ(readFile(staged + "/states.json"), "{\"version\": \"old\"}");
    EXPECT_TRUE(BundleSignature::verify(target, {keyFor(trustedSeed)}));
}

TEST_F(UpdateEndToEnd, RefusesAHostileReleaseAndChangesNothing) {
    const std::string unpackFailed = "the download could not be unpacked";
    const std::string badSignature = "the unpacked application failed its code signature check";
    struct Case {
        const char* what;
        std::function<void()> publish;
        std::string stage;
        std::string message;
    };
    const Case cases[] = {
        {"tampered archive",
         [&] {
             releaseWithTool("9.9.9");
             std::string bytes = readFile(archivePath());
             bytes[bytes.size() / 2] ^= 0x01;
             writeFile(archivePath(), bytes);
         },
         "download", std::string(Text::checksumMismatch)},
        {"dot-dot entry",
         [&] { auto items = signedNewBundle(); items.push_back({"../escaped", ZipItem::Kind::file, "x", 0644}); releaseItems(items); },
         "unpack", unpackFailed},
        {"escaping link",
         [&] { auto items = signedNewBundle(); items.push_back({"Vantora.app/etc", ZipItem::Kind::link, "../../../../etc", 0777}); releaseItems(items); },
         "unpack", unpackFailed},
        {"altered file",
         [&] {
             auto items = signedNewBundle();
             for (auto& item : items) {
                 if (item.name == "Vantora.app/vantora") item.contents += "rm -rf ~\n";
             }
             releaseItems(items);
         },
         "unpack", badSignature},
        {"untrusted manifest key",
         [&] {
             releaseWithTool("9.9.9");
             const std::string feed = server->folder() + "/" + std::string(C::feedFileName);
             writeFile(feed, Release::signedFeed(nlohmann::json::parse(readFile(feed))["manifest"], strangerSeed));
         },
         "check", std::string(Text::wrongKey)},
        {"older version", [&] { releaseWithTool("1.0.0"); }, "check", std::string(Text::newest)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(server->folder());
        fs::create_directories(server->folder());
        c.publish();
        const std::string target = makeBundle(scratch.path() + "/Applications-" + c.what, "old");
        const auto before = BundleSignature::listing(target);
        const Outcome outcome = install(target);
        EXPECT_EQ(outcome.stage, c.stage);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(BundleSignature::listing(target), before);
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(target).parent_path())) {
            EXPECT_NE(entry.path().filename(), "escaped") << entry.path();
        }
    }
}

TEST_F(UpdateEndToEnd, DownloadWritesOnlyWhatMatchesTheSignedChecksum) {
    const std::string archive = "zip bytes";
    writeFile(archivePath(), archive);
    const std::string digest = sha256Hex(archive);
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string offByOne = digest;
    offByOne.back() = offByOne.back() == '0' ? '1' : '0';
    const auto info = [&](std::string url, std::string sum) {
        return *Info::from({{"version", "9.9.9"}, {"url", url}, {"sha256", sum}});
    };
    struct Case { const char* what; Info info; std::optional<std::string> message; };
    const Case cases[] = {
        {"empty address", info("", digest), std::string(Text::notAnAddress)},
        {"not an address", info("://", digest), std::string(Text::notAnAddress)},
        {"missing archive", info(server->url("/nothing.zip"), digest), std::string(Text::downloadFailed)},
        {"one digit off", info(archiveURL(), offByOne), std::string(Text::checksumMismatch)},
        {"no checksum", info(archiveURL(), ""), std::string(Text::checksumMismatch)},
        {"upper-case checksum", info(archiveURL(), upper), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tempRoot = scratch.path() + "/tmp-" + c.what;
        const auto result = download(c.info, tempRoot, transport());
        if (c.message) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().sentence, *c.message);
            EXPECT_FALSE(fs::exists(tempRoot));
        } else {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->sentence, "Downloaded 9.9.9.");
            EXPECT_EQ(readFile(result->path), archive);
            EXPECT_EQ(fs::path(result->path).filename(), "Vantora-9.9.9.zip");
            EXPECT_EQ(fs::path(result->path).parent_path().filename().string().rfind("vantora-update-", 0), 0u);
        }
    }
}

// Lowers how large a file this process may write, for the life of the object;
// a write past it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = before;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit before{};
    void (*previousHandler)(int) = SIG_DFL;
};

TEST_F(UpdateEndToEnd, ADownloadThatCannotBeSavedLeavesNothingBehind) {
    const std::string archive(64 * 1024, 'z');
    writeFile(archivePath(), archive);
    const Info info = *Info::from({{"version", "9.9.9"}, {"url", archiveURL()}, {"sha256", sha256Hex(archive)}});
    const std::string tempRoot = scratch.path() + "/tmp";
    fs::create_directories(tempRoot);
    const auto result = [&] {
        const FileSizeLimit limit(4096);
        return download(info, tempRoot, transport());
    }();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, Problem::Kind::notSaved);
    EXPECT_TRUE(result.error().sentence.starts_with(Text::notSaved)) << result.error().sentence;
    EXPECT_TRUE(fs::is_empty(tempRoot));
}

}  // namespace
}  // namespace vantora::AppUpdate
