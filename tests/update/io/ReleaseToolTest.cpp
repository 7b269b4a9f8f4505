// The release tool run as the publisher runs it: what it refuses, and what a
// good release holds.
#include "base/Identity.h"
#include "BundleMaker.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"
#include "support/TestKeys.h"
#include "update/Crypto.h"
#include "update/Manifest.h"
#include "update/io/BundleSignature.h"
#include "update/io/Replace.h"
#include "update/io/Unpack.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantora::AppUpdate {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using vantora::testing::ScratchFolder;

unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The permission bits an archive entry carries.
std::optional<unsigned> entryMode(const std::string& archive, const std::string& name) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) return std::nullopt;
    std::optional<unsigned> mode;
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (index >= 0 && zip_file_get_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, &system,
                                                        &attributes) == 0) {
        mode = (attributes >> 16) & 07777;
    }
    zip_discard(zip);
    return mode;
}

// A program whose trial run answers as the real one's does: it names the
// version it is.
std::string programOfVersion(const std::string& version) {
    return "#!/bin/sh\n[ \"$1\" = --trial-run ] || exit 1\necho '" + AppUpdate::trialRunLine(version) + "'\n";
}

class ReleaseTool : public ::testing::Test {
protected:
    ReleaseTool() {
        writeFile(keyFile, encodeBase64(trustedSeed) + "\n");
        fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write);
        writeFile(bundle + "/vantora", programOfVersion("9.9.9"));
    }

    // Runs the tool with the options of a good release of 9.9.9, changed by
    // `change`; an option that starts with "$(" is the shell's command substitution.
    vantora::testing::ProgramRun pack(const std::function<void(std::vector<std::string>&)>& change = {}) {
        std::vector<std::string> options{"--bundle", bundle, "--version", "9.9.9", "--url", url, "--key", keyFile,
                                         "--out", out, "--notes", "Faster lists."};
        if (change) change(options);
        std::string line = "pack";
        for (const auto& option : options) {
            line += option.starts_with("$(") ? " \"" + option + "\"" : " '" + option + "'";
        }
        return vantora::testing::runProgram(VANTORA_RELEASE_TOOL, line + " 2>&1");
    }

    std::string archive() const { return out + "/Vantora-9.9.9.zip"; }
    std::string feed() const { return out + "/" + std::string(C::feedFileName); }

    ScratchFolder scratch;
    const std::string keyFile = scratch.file("publisher.key");
    const std::string bundle = makeBundle(scratch.file("build"), "new");
    const std::string out = scratch.file("out");
    const std::string url = "https://example.invalid/Vantora-9.9.9.zip";
};

TEST_F(ReleaseTool, MakesAReleaseThatAClientAcceptsWithFilesEveryoneMayRead) {
    ::umask(077);
    const auto made = pack();
    ::umask(022);
    ASSERT_EQ(made.exitStatus, 0) << made.output;
    EXPECT_EQ(made.output, archive() + "\n" + feed() + "\n");
    EXPECT_EQ(modeOf(archive()), 0644u);
    EXPECT_EQ(modeOf(feed()), 0644u);
    EXPECT_EQ(entryMode(archive(), "Vantora.app/" + std::string(BundleSignature::file)), 0644u);
    EXPECT_EQ(entryMode(archive(), "Vantora.app/vantora"), modeOf(bundle + "/vantora"));
    // Nothing but the release is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);

    const auto release = parseEnvelope(readFile(feed()), {keyFor(trustedSeed)});
    ASSERT_TRUE(release) << release.error().sentence;
    EXPECT_EQ(release->version, "9.9.9");
    EXPECT_EQ(release->url, url);
    EXPECT_EQ(release->notes, "Faster lists.");
    EXPECT_EQ(release->sha256, sha256Hex(readFile(archive())));
    EXPECT_EQ(release->size, static_cast<std::int64_t>(fs::file_size(archive())));
    const auto unpacked = unpack(archive(), release->version, scratch.file("staging"), {keyFor(trustedSeed)});
    ASSERT_TRUE(unpacked) << unpacked.error().sentence;
    EXPECT_EQ(readFile(*unpacked + "/states.json"), "{\"version\": \"new\"}");
}

TEST_F(ReleaseTool, RefusesBadInputsAndWritesNothing) {
    using Options = std::vector<std::string>;
    const auto replace = [](const std::string& option, const std::string& value) {
        return [=](Options& options) {
            for (std::size_t index = 0; index + 1 < options.size(); ++index) {
                if (options[index] == option) options[index + 1] = value;
            }
        };
    };
    const auto append = [](Options more) {
        return [=](Options& options) { options.insert(options.end(), more.begin(), more.end()); };
    };
    const auto remove = [](const std::string& option) {
        return [=](Options& options) {
            for (std::size_t index = 0; index + 1 < options.size(); ++index) {
                const auto at = options.begin() + static_cast<std::ptrdiff_t>(index);
                if (options[index] == option) options.erase(at, at + 2);
            }
        };
    };
    const auto keyMode = [&](fs::perms mode) { return [=, this] { fs::permissions(keyFile, mode); }; };
    const auto program = [&](const std::string& text) { return [=, this] { writeFile(bundle + "/vantora", text); }; };
    struct Case {
        const char* what;
        std::function<void(Options&)> change;
        std::function<void()> prepare;
        int status;
        std::string says;
    };
    const std::vector<Case> cases{
        {"notes with a broken byte", replace("--notes", "$(printf 'Faster\\377 lists.')"), {}, 1,
         "--notes is not UTF-8 text"},
        {"a version with a broken byte", replace("--version", "$(printf '9.9.9\\300')"), {}, 1,
         "--version is not UTF-8 text"},
        {"a second --version", append({"--version", "9.9.8"}), {}, 2, "--version is given twice"},
        {"a --version hidden behind a value", append({"--min-os", "--version", "9.9.8"}), {}, 2,
         "--min-os needs a value"},
        {"an unknown option", append({"--colour", "red"}), {}, 2, "unknown option --colour"},
        {"a stray word", append({"9.9.8"}), {}, 2, "unknown option 9.9.8"},
        {"an option without its value", append({"--min-os"}), {}, 2, "--min-os needs a value"},
        {"no key", remove("--key"), {}, 2, "--key is missing"},
        {"a key others may read", {}, keyMode(fs::perms::owner_read | fs::perms::others_read), 1,
         "may be read or changed by other users"},
        {"a key the group may read", {}, keyMode(fs::perms::owner_read | fs::perms::group_read), 1,
         "may be read or changed by other users"},
        {"a program of another version", {}, program(programOfVersion("9.9.8")), 1,
         "the bundle's program is version 9.9.8, not 9.9.9"},
        {"a program that does not say its version", {}, program("#!/bin/sh\necho 9.9.9\n"), 1,
         "the bundle's program did not say its version"},
        {"a program whose trial run fails", {}, program(programOfVersion("9.9.9") + "exit 3\n"), 1,
         "the bundle's program did not say its version"},
        {"a key this build does not trust", {},
         [&] {
             writeFile(keyFile, encodeBase64(strangerSeed) + "\n");
             fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write);
         },
         1, "the feed does not verify with the keys this build trusts"},
        {"a link that leaves the bundle", {}, [&] { fs::create_symlink("/etc/passwd", bundle + "/lib/passwords"); }, 1,
         "a client cannot unpack the archive: the download could not be unpacked"},
        {"a link whose target is not UTF-8", {}, [&] { fs::create_symlink("libx.so.\xff", bundle + "/lib/libx.so"); },
         1, "the bundle listing in the archive does not verify"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prepare) c.prepare();
        const auto made = pack(c.change);
        EXPECT_EQ(made.exitStatus, c.status) << made.output;
        EXPECT_NE(made.output.find(c.says), std::string::npos) << made.output;
        EXPECT_FALSE(fs::exists(out) && !fs::is_empty(out)) << made.output;
        fs::remove_all(out);
        fs::remove_all(bundle);
        makeBundle(scratch.file("build"), "new");
        writeFile(bundle + "/vantora", programOfVersion("9.9.9"));
        writeFile(keyFile, encodeBase64(trustedSeed) + "\n");
        fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(ReleaseTool, RefusesAReleaseBeyondWhatAClientFetches) {
    const Release::Request request{bundle, "9.9.9", url, "Faster lists.", std::nullopt, out};
    struct Case {
        const char* what;
        Release::ClientLimits client;
        std::string says;
    };
    const Case cases[] = {
        {"a large archive", {{keyFor(trustedSeed)}, 1000, maxFeedBytes}, "bytes, more than a client downloads (1000)"},
        {"a large feed", {{keyFor(trustedSeed)}, maxBytes, 100}, "bytes, more than a client fetches (100)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        EXPECT_FALSE(Release::makeRelease(request, trustedSeed, problem, c.client));
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        EXPECT_TRUE(fs::is_empty(out));
    }
    std::string problem;
    EXPECT_TRUE(Release::makeRelease(request, trustedSeed, problem, {{keyFor(trustedSeed)}})) << problem;
}

TEST_F(ReleaseTool, RefusesAKeyFileOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::chown(keyFile.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const auto made = pack();
    EXPECT_EQ(made.exitStatus, 1) << made.output;
    EXPECT_NE(made.output.find("belongs to another user"), std::string::npos) << made.output;
    EXPECT_FALSE(fs::exists(feed()));
}

}  // namespace
}  // namespace vantora::AppUpdate
