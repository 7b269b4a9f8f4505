#include "update/io/Download.h"
#include "update/io/Replace.h"
#include "update/io/Unpack.h"

#include "BundleMaker.h"
#include "support/TestKeys.h"
#include "support/ScratchFolder.h"
#include "update/Messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantora::AppUpdate {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using Release::ZipItem;
using vantora::testing::ScratchFolder;

const std::vector<std::string> trusted = {keyFor(trustedSeed)};

TEST(ArchiveName, IsTheLastPathComponentOfTheAddress) {
    struct Case { const char* url; const char* name; };
    const Case cases[] = {
        {"https://h/releases/Vantora-9.9.9.zip", "Vantora-9.9.9.zip"},
        {"https://h/releases/Vantora-9.9.9.zip?token=1", "Vantora-9.9.9.zip"},
        {"https://h/", "Vantora-mac.zip"},
        {"https://h", "Vantora-mac.zip"},
        {"https://h/a/..", "Vantora-mac.zip"},
        {"https://h/a%2F..%2F..%2Fevil", "a%2F..%2F..%2Fevil"},
    };
    for (const auto& c : cases) EXPECT_EQ(archiveName(c.url), c.name) << c.url;
}

TEST(DownloadLeftovers, RemovesOnlyTheFoldersOfEarlierDownloads) {
    ScratchFolder scratch;
    const std::string root = scratch.path() + "/tmp";
    const std::string elsewhere = scratch.path() + "/elsewhere";
    writeFile(elsewhere + "/keep.txt", "keep");
    writeFile(root + "/vantora-update-0A1B2C3D/Vantora-9.9.9.zip", "partial");
    fs::create_directories(root + "/vantora-update-FFFFFFFF/inner");
    const std::vector<std::string> kept = {
        "vantora-update-0A1B2C3", "vantora-update-0A1B2C3D4", "vantora-update-0a1b2c3d", "vantora-update-0A1B2C3G",
        "other-0A1B2C3D", "vantora-update-",
    };
    for (const auto& name : kept) fs::create_directories(root + "/" + name);
    writeFile(root + "/vantora-update-11111111", "a file, not a download's folder");
    fs::create_directory_symlink(elsewhere, root + "/vantora-update-22222222");

    removeDownloadLeftovers(root);
    EXPECT_FALSE(fs::exists(root + "/vantora-update-0A1B2C3D"));
    EXPECT_FALSE(fs::exists(root + "/vantora-update-FFFFFFFF"));
    for (const auto& name : kept) EXPECT_TRUE(fs::is_directory(root + "/" + name)) << name;
    EXPECT_TRUE(fs::is_regular_file(root + "/vantora-update-11111111"));
    EXPECT_TRUE(fs::is_symlink(root + "/vantora-update-22222222"));
    EXPECT_EQ(readFile(elsewhere + "/keep.txt"), "keep");
    removeDownloadLeftovers(scratch.path() + "/missing");
}

TEST(FindApp, TakesTheFirstBundleAtTheTopOrOneFolderDown) {
    ScratchFolder scratch;
    const std::string root = scratch.path();
    struct Case { std::vector<std::string> folders; std::optional<std::string> found; };
    const Case cases[] = {
        {{"b.app", "a.app"}, "/a.app"},
        {{"z/Vantora.app", "y"}, "/z/Vantora.app"},
        {{"x/y/Vantora.app"}, std::nullopt},
        {{"plain"}, std::nullopt},
        {{"b/B.app", "a/A.app", "c.app"}, "/c.app"},
    };
    int round = 0;
    for (const auto& c : cases) {
        const std::string folder = root + "/" + std::to_string(round++);
        for (const auto& path : c.folders) fs::create_directories(folder + "/" + path);
        const auto found = findApp(folder, 1);
        EXPECT_EQ(found, c.found ? std::optional(folder + *c.found) : std::nullopt) << c.folders.front();
    }
}

// Unpacking refuses anything that could land outside the staging folder, and
// any bundle whose signed listing does not match it exactly.
TEST(Unpack, AcceptsOnlyASafeArchiveWithAnIntactSignedBundle) {
    ScratchFolder scratch;
    const std::string source = makeBundle(scratch.path() + "/source", "new");
    fs::create_directories(source + "/plugins");
    const auto items = signedItems(source, trustedSeed);
    const auto with = [&](std::vector<ZipItem> extra) {
        auto all = items;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    const auto without = [&](const std::string& name) {
        auto all = items;
        std::erase_if(all, [&](const ZipItem& item) { return item.name == name; });
        return all;
    };
    const auto withMode = [&](const std::string& name, unsigned mode) {
        auto all = items;
        for (auto& item : all) {
            if (item.name == name) item.mode = mode;
        }
        return all;
    };
    auto altered = items;
    for (auto& item : altered) {
        if (item.name == "Vantora.app/states.json") item.contents += " ";
    }
    const std::string strangerBundle = makeBundle(scratch.path() + "/stranger", "new");
    const auto strangerItems = signedItems(strangerBundle, strangerSeed);

    using Kind = ZipItem::Kind;
    struct Case { const char* what; std::vector<ZipItem> items; std::optional<Problem::Kind> error; };
    const Case cases[] = {
        {"intact", items, std::nullopt},
        {"one folder down", [&] { auto all = items; for (auto& i : all) i.name = "Release/" + i.name; return all; }(), std::nullopt},
        {"dot-dot entry", with({{"../escaped.txt", Kind::file, "x", 0644}}), Problem::Kind::unpackFailed},
        {"deep dot-dot entry", with({{"Vantora.app/../../escaped.txt", Kind::file, "x", 0644}}), Problem::Kind::unpackFailed},
        {"absolute entry", with({{"/tmp/vantora-escaped.txt", Kind::file, "x", 0644}}), Problem::Kind::unpackFailed},
        {"escaping link", with({{"Vantora.app/out", Kind::link, "../../..", 0777}}), Problem::Kind::unpackFailed},
        {"absolute link", with({{"Vantora.app/out", Kind::link, "/etc", 0777}}), Problem::Kind::unpackFailed},
        {"file through link", with({{"Vantora.app/lib/libx.so.1/x", Kind::file, "x", 0644}}), Problem::Kind::unpackFailed},
        {"same path twice", with({{"Vantora.app/./states.json", Kind::file, "x", 0644}}), Problem::Kind::unpackFailed},
        {"no bundle", {{"readme.txt", Kind::file, "x", 0644}}, Problem::Kind::noBundle},
        {"altered file", altered, Problem::Kind::badSignature},
        {"extra file", with({{"Vantora.app/sounds/extra.m4a", Kind::file, "x", 0644}}), Problem::Kind::badSignature},
        {"extra in signature folder", with({{"Vantora.app/_CodeSignature/more", Kind::file, "x", 0644}}), Problem::Kind::badSignature},
        {"missing file", without("Vantora.app/sounds/move.m4a"), Problem::Kind::badSignature},
        {"extra empty folder", with({{"Vantora.app/sounds/more/", Kind::folder, {}, 0755}}), Problem::Kind::badSignature},
        {"missing empty folder", without("Vantora.app/plugins/"), Problem::Kind::badSignature},
        {"execute bit added", withMode("Vantora.app/states.json", 0755), Problem::Kind::badSignature},
        {"execute bit removed", withMode("Vantora.app/vantora", 0644), Problem::Kind::badSignature},
        {"changed link", [&] { auto all = items; for (auto& i : all) if (i.kind == Kind::link) i.contents = "libx.so.9"; return all; }(), Problem::Kind::badSignature},
        {"unsigned", without("Vantora.app/_CodeSignature/listing.json"), Problem::Kind::badSignature},
        {"untrusted signer", strangerItems, Problem::Kind::badSignature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string zip = scratch.path() + "/case.zip";
        ASSERT_TRUE(Release::writeZip(zip, c.items));
        const std::string staging = scratch.path() + "/staging";
        const auto result = unpack(zip, "9.9.9", staging, trusted);
        if (!c.error) {
            ASSERT_TRUE(result) << result.error().sentence;
            EXPECT_EQ(readFile(*result + "/states.json"), "{\"version\": \"new\"}");
            EXPECT_TRUE(fs::is_symlink(*result + "/lib/libx.so.1"));
            EXPECT_EQ(fs::status(*result + "/vantora").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
        } else {
            EXPECT_EQ(result ? std::nullopt : std::optional(result.error().kind), c.error);
            if (!result && c.error == Problem::Kind::badSignature) {
                EXPECT_EQ(result.error().sentence, "the unpacked application failed its code signature check");
            }
        }
        EXPECT_FALSE(fs::exists(scratch.path() + "/escaped.txt"));
        EXPECT_FALSE(fs::exists("/tmp/vantora-escaped.txt"));
    }
}

std::uint32_t readLe(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// Makes the archive declare a smaller unpacked size for one entry, in its
// central directory record and its local header alike. False when the
// archive has no such entry.
bool declareSize(const std::string& zip, const std::string& name, std::uint32_t size) {
    std::string bytes = readFile(zip);
    const auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(size >> (8 * i));
    };
    const std::string record("PK\1\2", 4);
    bool found = false;
    for (auto at = bytes.find(record); at != std::string::npos; at = bytes.find(record, at + 4)) {
        if (bytes.compare(at + 46, readLe(bytes, at + 28, 2), name) != 0) continue;
        put(at + 24);
        put(readLe(bytes, at + 42, 4) + 22);
        found = true;
    }
    writeFile(zip, bytes);
    return found;
}

// Bytes are counted as written, so an entry's declared size cannot hide an
// archive bomb; past a limit unpacking stops and leaves nothing behind.
TEST(Unpack, StopsAtItsLimitsAndRemovesWhatItWrote) {
    ScratchFolder scratch;
    const auto items = signedItems(makeBundle(scratch.path() + "/source", "new"), trustedSeed);
    constexpr std::uint64_t mebibyte = 1 << 20;
    const ZipExtract::Limits limits{mebibyte, 3 * mebibyte, items.size() + 3};
    const auto withZeros = [&](const std::vector<std::uint64_t>& sizes) {
        auto all = items;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            all.push_back({"Vantora.app/zeros-" + std::to_string(i), ZipItem::Kind::file, std::string(sizes[i], '\0'), 0644});
        }
        return all;
    };
    struct Case { const char* what; std::vector<ZipItem> items; Problem::Kind error; bool declaresLess = false; };
    const Case cases[] = {
        {"one entry past its limit", withZeros({mebibyte + 1}), Problem::Kind::tooLarge},
        {"one entry declaring less than it holds", withZeros({2 * mebibyte}), Problem::Kind::tooLarge, true},
        {"entries past the total limit", withZeros({mebibyte, mebibyte, mebibyte}), Problem::Kind::tooLarge},
        {"more entries than allowed", withZeros({1, 1, 1, 1}), Problem::Kind::tooLarge},
        // Within the limits it unpacks; the extra file then fails the bundle's listing.
        {"an entry of exactly the limit", withZeros({mebibyte}), Problem::Kind::badSignature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string zip = scratch.path() + "/bomb.zip";
        ASSERT_TRUE(Release::writeZip(zip, c.items));
        if (c.declaresLess) {
            ASSERT_TRUE(declareSize(zip, "Vantora.app/zeros-0", 100));
        }
        const std::string staging = scratch.path() + "/staging";
        const auto result = unpack(zip, "9.9.9", staging, trusted, limits);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, c.error);
        if (c.error == Problem::Kind::tooLarge) {
            EXPECT_EQ(result.error().sentence, "the update is larger than any Vantora release");
            EXPECT_FALSE(fs::exists(staging + "/9.9.9"));
        }
    }
}

TEST(Unpack, GivesFoldersTheirModeWhateverTheUmask) {
    ScratchFolder scratch;
    const std::string source = makeBundle(scratch.path() + "/source", "new");
    fs::create_directories(source + "/plugins/empty");
    auto items = signedItems(source, trustedSeed);
    // Folders the archive names only as parents of its files, too.
    std::erase_if(items, [](const ZipItem& item) { return item.kind == ZipItem::Kind::folder && item.name != "Vantora.app/plugins/empty/"; });
    ASSERT_TRUE(Release::writeZip(scratch.path() + "/a.zip", items));
    const mode_t before = ::umask(077);
    const auto result = unpack(scratch.path() + "/a.zip", "9.9.9", scratch.path() + "/staging", trusted);
    ::umask(before);
    ASSERT_TRUE(result) << result.error().sentence;
    const auto modeOf = [](const fs::path& path) { return static_cast<unsigned>(fs::symlink_status(path).permissions()); };
    std::vector<fs::path> folders{scratch.path() + "/staging/9.9.9", *result};
    for (const auto& entry : fs::recursive_directory_iterator(*result)) {
        if (entry.is_directory() && !entry.is_symlink()) folders.push_back(entry.path());
    }
    EXPECT_EQ(folders.size(), 7u);  // unpack folder, bundle, sounds, lib, plugins, plugins/empty, _CodeSignature
    for (const auto& folder : folders) EXPECT_EQ(modeOf(folder), 0755u) << folder;
    EXPECT_EQ(modeOf(*result + "/vantora"), 0755u);
    EXPECT_EQ(modeOf(*result + "/states.json"), 0644u);
}

TEST(Unpack, NamesTheUnpackFolderAfterTheVersion) {
    struct Case { const char* version; const char* folder; };
    const Case cases[] = {{"9.9.9", "9.9.9"}, {"", "new"}, {"..", "new"}, {"../9", "new"}, {"/9", "new"}};
    for (const auto& c : cases) EXPECT_EQ(unpackFolderName(c.version), c.folder) << c.version;
    ScratchFolder scratch;
    const auto items = signedItems(makeBundle(scratch.path() + "/source", "new"), trustedSeed);
    ASSERT_TRUE(Release::writeZip(scratch.path() + "/a.zip", items));
    const auto result = unpack(scratch.path() + "/a.zip", "", scratch.path() + "/staging", trusted);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, scratch.path() + "/staging/new/Vantora.app");
}

TEST(Staging, IsAPrivateFolderBesideTheTargetOnItsFileSystem) {
    ScratchFolder scratch;
    const std::string target = makeBundle(scratch.path() + "/Applications", "old");
    const auto staging = makeStagingFolder(target + "/");
    ASSERT_TRUE(staging);
    EXPECT_EQ(fs::path(staging->path).parent_path(), scratch.path() + "/Applications");
    EXPECT_EQ(fs::path(staging->path).filename().string().rfind(".Vantora.app.update-", 0), 0u);
    struct stat made {}, beside {};
    ASSERT_EQ(stat(staging->path.c_str(), &made), 0);
    ASSERT_EQ(stat(target.c_str(), &beside), 0);
    EXPECT_EQ(made.st_mode & 07777, 0700u);
    EXPECT_EQ(made.st_dev, beside.st_dev);
    EXPECT_TRUE(isStill(*staging));
}

// Both ways of swapping leave each copy whole at the other's path, and the
// running copy's files are never written to.
TEST(Replace, SwapsTheStagedBundleInAndLeavesTheOldOneAtTheStagedPath) {
    struct Way {
        const char* name;
        std::function<std::error_code(const std::string&, const std::string&)> exchange;
    };
    const Way ways[] = {{"exchange", exchangeFolders}, {"three renames", exchangeByRenames}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ScratchFolder scratch;
        const std::string target = makeBundle(scratch.path() + "/Applications", "old");
        const std::string staging = makeStagingFolder(target)->path;
        const std::string staged = makeBundle(staging + "/9.9.9", "new");
        const auto oldIdentity = identify(target);
        const auto newIdentity = identify(staged);
        ASSERT_FALSE(way.exchange(staged, target));
        EXPECT_EQ(readFile(target + "/states.json"), "{\"version\": \"new\"}");
        EXPECT_EQ(readFile(staged + "/states.json"), "{\"version\": \"old\"}");
        EXPECT_EQ(fs::read_symlink(target + "/lib/libx.so.1"), "libx.so.1.0");
        EXPECT_EQ(identify(target)->inode, newIdentity->inode);
        EXPECT_EQ(identify(staged)->inode, oldIdentity->inode);
        EXPECT_EQ(std::distance(fs::directory_iterator(staging + "/9.9.9"), fs::directory_iterator()), 1);
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path() + "/Applications"), fs::directory_iterator()), 2);
    }
    ScratchFolder scratch;
    const std::string target = makeBundle(scratch.path() + "/Applications", "old");
    const std::string staged = makeBundle(makeStagingFolder(target)->path + "/9.9.9", "new");
    const auto replaced = replace(target, staged);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, "Updated in place.");
    EXPECT_EQ(readFile(target + "/states.json"), "{\"version\": \"new\"}");
}

TEST(Replace, ChangesNothingWhenTheSwapCannotHappen) {
    ScratchFolder scratch;
    const std::string target = makeBundle(scratch.path() + "/Applications", "old");
    const std::string staging = makeStagingFolder(target)->path;
    for (const auto& way : {exchangeFolders, exchangeByRenames}) {
        EXPECT_TRUE(way(staging + "/missing.app", target));
        EXPECT_EQ(readFile(target + "/states.json"), "{\"version\": \"old\"}");
        EXPECT_TRUE(fs::is_empty(staging));
    }
    const auto result = replace(target, staging + "/missing.app");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, Problem::Kind::notMovedAside);
    EXPECT_EQ(result.error().sentence.rfind(std::string(Text::notMovedAside), 0), 0u);
    EXPECT_EQ(readFile(target + "/states.json"), "{\"version\": \"old\"}");
}

TEST(Relaunch, QuotesTheBundlePathForTheShell) {
    const std::string bundle = "/tmp/it's \"odd\" $(rm -rf x) `y`\\ ;Vantora.app";
    EXPECT_EQ(relaunchCommand("/Applications/Vantora.app", 4321),
              "sleep 1.2; n=0; while kill -0 4321 2>/dev/null && [ $n -lt 50 ]; do sleep 0.2; n=$((n+1)); done; "
              "exec '/Applications/Vantora.app/vantora'");
    const std::string echo = "printf %s " + shellQuote(bundle);
    FILE* shell = popen(("/bin/sh -c " + shellQuote(echo)).c_str(), "r");
    ASSERT_NE(shell, nullptr);
    char buffer[512] = {};
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, shell);
    pclose(shell);
    EXPECT_EQ(std::string(buffer, got), bundle);
}

// The sentence of the problem, or nothing when the step worked.
std::optional<std::string> problemOf(const Result<void>& result) {
    if (result) return std::nullopt;
    EXPECT_EQ(result.error().kind, Problem::Kind::notStartable);
    return result.error().sentence;
}

// A bundle whose program is the given shell script.
std::string bundleRunning(const std::string& parent, const std::string& script) {
    const std::string bundle = makeBundle(parent, "new");
    writeFile(bundle + "/vantora", "#!/bin/sh\n" + script + "\n");
    return bundle;
}

TEST(Relaunch, TriesTheNewProgramAndSaysWhyItWouldNotStart) {
    ScratchFolder scratch;
    struct Case {
        std::string script;
        std::optional<std::string> problem;
    };
    const std::string answer = "echo " + trialRunLine("9.9.9");
    const std::vector<Case> cases{
        {"[ \"$1\" = --trial-run ] || exit 1; " + answer, std::nullopt},
        // A program that knows no trial mode and would open its window.
        {"[ \"$1\" = --dump-keys ] || exit 0; " + answer, std::string(Text::programNoTrial)},
        {"echo " + trialRunLine("9.9.8"), Text::programOtherVersion("9.9.8", "9.9.9")},
        {"echo " + trialRunLine("9.9.9") + "; echo more", std::string(Text::programNoTrial)},
        {"printf '%s' '" + trialRunLine("9.9.9") + "'", std::string(Text::programNoTrial)},
        {answer + "; exit 3", std::string(Text::programFailed)},
        {"kill -9 $$", std::string(Text::programFailed)},
        {"exec sleep 30", std::string(Text::programNoAnswer)},
        {answer + "; exec sleep 30", std::string(Text::programNoAnswer)},
    };
    int made = 0;
    for (const Case& each : cases) {
        const std::string bundle = bundleRunning(scratch.path() + "/" + std::to_string(++made), each.script);
        EXPECT_EQ(problemOf(trialRun(bundle, "9.9.9", std::chrono::milliseconds(3000))), each.problem) << each.script;
    }

    // The trial run gets none of this process's open files.
    const int open = dup(1);
    const std::string sealed =
        bundleRunning(scratch.path() + "/sealed", "[ ! -e /proc/$$/fd/" + std::to_string(open) + " ] && " + answer);
    EXPECT_EQ(problemOf(trialRun(sealed, "9.9.9", std::chrono::milliseconds(3000))), std::nullopt);
    close(open);

    const std::string missing = bundleRunning(scratch.path() + "/missing", "exit 0");
    fs::remove(missing + "/vantora");
    EXPECT_EQ(problemOf(trialRun(missing, "9.9.9")), std::string(Text::programMissing));
    EXPECT_EQ(problemOf(relaunch(missing)), std::string(Text::programMissing));
    const std::string locked = bundleRunning(scratch.path() + "/locked", "exit 0");
    fs::permissions(locked + "/vantora", fs::perms::owner_read | fs::perms::owner_write);
    if (access((locked + "/vantora").c_str(), X_OK) != 0) {  // root may run anything
        EXPECT_EQ(problemOf(trialRun(locked, "9.9.9")), std::string(Text::programNotRunnable));
        EXPECT_EQ(problemOf(relaunch(locked)), std::string(Text::programNotRunnable));
    }
}

TEST(Relaunch, StartsTheNewProgramOnceTheOldProcessHasEnded) {
    ScratchFolder scratch;
    const std::string marker = scratch.path() + "/started";
    const std::string bundle = bundleRunning(scratch.path(), "echo \"$0\" > " + shellQuote(marker));
    // A process that has ended and been reaped stands for this copy after quitting.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string command = "/bin/sh -c " + shellQuote(relaunchCommand(bundle, ended));
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(marker), bundle + "/vantora\n");
}

}  // namespace
}  // namespace vantora::AppUpdate
