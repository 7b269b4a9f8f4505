/*
 * Builds app bundles, publishes them as signed releases on a local HTTPS server, and runs programs
 * inside a scratch home of their own. Publishing lays out a bundle, has the release tool pack and
 * sign it with a key written by the constructor, and records the resulting feed address. Each
 * start then builds a fresh environment from that address and the other settings, so a change
 * reaches only programs started afterwards. Cleanup finds processes by scanning /proc for the
 * scratch folder's path, which also catches those started indirectly.
 */
#include "UpdatePrograms.h"

#include "ProgramProcesses.h"
#include "support/TestKeys.h"
#include "update/Crypto.h"

#include <QDir>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora::testing {
namespace {

namespace fs = std::filesystem;

// Reads up to end of file rather than asking for a size, since files under /proc report a size of
// zero. A file that cannot be opened gives an empty string.
std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool copyProgram(const std::string& program, const std::string& target, bool strip) {
    std::error_code error;
    if (strip) {
        QProcess stripping;
        stripping.start("strip", {"--strip-debug", "-o", QString::fromStdString(target), QString::fromStdString(program)});
        if (!stripping.waitForFinished(60000) || stripping.exitCode() != 0) return false;
    } else if (!fs::copy_file(program, target, error)) {
        return false;
    }
    fs::permissions(target, fs::perms(0755), error);
    return !error;
}

// The added slash keeps a sibling out: for folder /tmp/a, /tmp/a/x matches but /tmp/ab/x does not.
// The folder itself does not match either.
bool isUnder(const std::string& path, const std::string& folder) { return path.rfind(folder + "/", 0) == 0; }

}  // namespace

std::string programOfVersion(const std::string& version) {
    // Every version other than 9.9.9 gets the 2.1.0 program.
    return version == "9.9.9" ? VANTORA_UPDATE_TEST_PROGRAM_9_9_9 : VANTORA_UPDATE_TEST_PROGRAM_2_1_0;
}

std::string makeBundle(const std::string& parent, const std::string& program, bool strip) {
    const std::string bundle = parent + "/Vantora.app";
    std::error_code error;
    fs::create_directories(bundle, error);
    fs::copy(VANTORA_RESOURCE_SOURCE_DIR, bundle, fs::copy_options::recursive, error);
    if (error || !copyProgram(program, bundle + "/vantora", strip)) return {};
    // copy_file refuses to overwrite, so a second call with the same parent returns empty; each
    // bundle needs a parent of its own.
    for (const fs::path library : {VANTORA_DECODER_PLUGIN, VANTORA_WINDOW_MODULE}) {
        fs::copy_file(library, bundle + "/" + library.filename().string(), error);
        if (error) return {};
    }
    return bundle;
}

std::vector<pid_t> processesUnder(const std::string& folder) {
    std::vector<pid_t> found;
    std::error_code error;
    for (fs::directory_iterator walk("/proc", error), end; !error && walk != end; walk.increment(error)) {
        const std::string name = walk->path().filename().string();
        // Only all-digit entries of /proc are processes; this also keeps stol from throwing on the
        // others.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        // The calling program may have the folder on its own command line, and killAll would then
        // kill it.
        if (pid == getpid()) continue;
        // Kept apart from the loop's error, because a process that has just exited or belongs to
        // another user must not end the walk.
        std::error_code unreadable;
        const std::string exe = fs::read_symlink(walk->path() / "exe", unreadable).string();
        const std::string commandLine = readWhole((walk->path() / "cmdline").string());
        // The command line catches a shell whose executable lies elsewhere but whose arguments
        // name a path in the folder.
        if (isUnder(exe, folder) || commandLine.find(folder + "/") != std::string::npos) found.push_back(pid);
    }
    return found;
}

UpdateUser::UpdateUser(Needs needs) {
    if (needs == Needs::window) voice.emplace();
    for (const std::string& folder : {home(), temporaryFolder(), root() + "/run", supportFolder()}) {
        fs::create_directories(folder);
    }
    fs::permissions(root() + "/run", fs::perms::owner_all);
    // The function-key notice was given in an earlier run.
    std::ofstream(supportFolder() + "/settings.json") << R"({"fn_notice_given": true})";
    // The temporary stream is closed at the end of this statement, so the key is fully written
    // before its permissions are narrowed.
    std::ofstream(releaseKeyFile()) << AppUpdate::encodeBase64(AppUpdate::testing::trustedSeed) << "\n";
    fs::permissions(releaseKeyFile(), fs::perms::owner_read | fs::perms::owner_write);
}

// Runs before the members are destroyed, so the processes end while the scratch folder and the
// server still exist.
UpdateUser::~UpdateUser() { killAll(); }

std::string UpdateUser::problem() const {
    if (!https.running()) return "the local HTTPS server did not start";
    // Without a window neither a display nor speech is needed, so a running server is enough.
    if (!voice) return {};
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return "needs a display (./test runs under xvfb-run)";
    if (!voice->started()) return voice->problem();
    return {};
}

std::string UpdateUser::home() const { return root() + "/home"; }
std::string UpdateUser::temporaryFolder() const { return root() + "/tmp"; }
std::string UpdateUser::supportFolder() const { return home() + "/.local/share/Vantora"; }
std::string UpdateUser::applications() const { return home() + "/Applications"; }
std::string UpdateUser::releaseKeyFile() const { return root() + "/publisher.key"; }

std::string UpdateUser::archiveURL(const std::string& version) const {
    return https.url("/Vantora-" + version + ".zip");
}

std::string UpdateUser::publish(const std::string& version) { return publish(version, {}); }

std::string UpdateUser::publish(const std::string& version, const std::function<void(const std::string&)>& alter) {
    const std::string bundle = makeBundle(root() + "/release-" + version, programOfVersion(version), true);
    if (bundle.empty()) return "could not lay out the bundle of " + version;
    // Must come before packing, so that the signature covers the altered bundle.
    if (alter) alter(bundle);
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(VANTORA_RELEASE_TOOL, {"pack", "--bundle", QString::fromStdString(bundle), "--version",
                                      QString::fromStdString(version), "--url",
                                      QString::fromStdString(archiveURL(version)), "--key",
                                      QString::fromStdString(releaseKeyFile()), "--out",
                                      QString::fromStdString(https.folder()), "--notes", "Faster lists."});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0) return tool.readAll().toStdString();
    // The tool prints the archive's path, then the feed's.
    const QStringList made = QString::fromUtf8(tool.readAllStandardOutput()).trimmed().split('\n');
    // The channels are merged, so an extra line, even one on stderr, counts here and fails the
    // publish.
    if (made.size() != 2) return "the release tool printed no feed";
    // Only the file name is kept, because the server offers its folder at the root of its address.
    // A failed publish returns earlier and leaves the previous feed in place.
    feedURL = https.url("/" + fs::path(made[1].toStdString()).filename().string());
    return {};
}

QProcessEnvironment UpdateUser::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home()));
    // With this unset, the data folder falls back to .local/share under HOME, which is where
    // supportFolder() points.
    environment.remove("XDG_DATA_HOME");
    // A test run through sudo is still this user's own, not root's for another.
    environment.remove("SUDO_USER");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(root() + "/run"));
    environment.insert("TMPDIR", QString::fromStdString(temporaryFolder()));
    environment.insert("ALSOFT_DRIVERS", "null");
    environment.insert("VANTORA_TEST_FEED", QString::fromStdString(feedURL));
    // Removed first so that a value inherited from the calling environment cannot remain when
    // trust is switched off.
    environment.remove("VANTORA_TEST_CERTIFICATES");
    if (trustsServer) environment.insert("VANTORA_TEST_CERTIFICATES", QString::fromStdString(https.caFile()));
    // Applied last, so setVariable can override or remove anything set above.
    for (const auto& [name, value] : variables) {
        if (value.isEmpty()) environment.remove(name);
        else environment.insert(name, value);
    }
    return environment;
}

QProcess& UpdateUser::start(const std::string& program, const QStringList& arguments,
                            QProcess::ProcessChannelMode channels) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(channels);
    process->start(QString::fromStdString(program), arguments);
    process->waitForStarted(10000);
    // Held by pointer, so the returned reference stays valid as the vector grows.
    started.push_back(std::move(process));
    return *started.back();
}

UpdateUser::Ended UpdateUser::runToEnd(const std::string& program, const QStringList& arguments) {
    return waitToEnd(start(program, arguments, QProcess::SeparateChannels));
}

UpdateUser::Ended UpdateUser::waitToEnd(QProcess& process) {
    Ended ended;
    // After a timeout the process is left running, with the output so far collected; killAll ends
    // it later.
    ended.finished = process.waitForFinished(60000);
    ended.exitCode = process.exitCode();
    ended.output = process.readAllStandardOutput().toStdString();
    ended.errors = process.readAllStandardError().toStdString();
    std::cerr << ended.errors;
    return ended;
}

void UpdateUser::killAll() {
    // The relaunch shell may start a copy while the first round is killed.
    for (int round = 0; round < 3; ++round) {
        // Also reaches processes with no QProcess here; the loop below waits for those that have
        // one.
        for (const pid_t pid : processesUnder(root())) ::kill(pid, SIGKILL);
        for (auto& process : started) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        // SIGKILL takes effect asynchronously, so this allows up to five seconds for the folder's
        // processes to disappear before the next round.
        waitFor([&] { return processesUnder(root()).empty(); }, 5000);
    }
}

}  // namespace vantora::testing
