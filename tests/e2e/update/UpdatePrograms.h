#pragma once

#include "LocalHttpsServer.h"
#include "PrivateSpeechDispatcher.h"
#include "support/ScratchFolder.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vantora::testing {

// The program as the update tests build it, as version 2.1.0 or 9.9.9.
std::string programOfVersion(const std::string& version);

// Lays out parent/Vantora.app: the program, without its debugging sections
// when strip is set, and the resources next to it. Returns the bundle's path,
// or empty when something could not be copied.
std::string makeBundle(const std::string& parent, const std::string& program, bool strip);

// Processes whose program or command line lies under folder: the programs
// the tests start, and whatever those start themselves (the relaunch shell,
// the relaunched copy), which the test does not own.
std::vector<pid_t> processesUnder(const std::string& folder);

// A user of their own for each test: a home, a runtime folder (the one-copy
// socket), a temporary folder (downloads), a local HTTPS server for the feed
// and the archive, and, for the window, a display and a private
// speech-dispatcher that hears the program. Every process started under the
// scratch folder is killed at the end, also after a failure.
class UpdateUser {
public:
    enum class Needs { commandLine, window };
    explicit UpdateUser(Needs needs = Needs::window);
    ~UpdateUser();
    UpdateUser(const UpdateUser&) = delete;
    UpdateUser& operator=(const UpdateUser&) = delete;

    // Empty when the user is ready, else what is missing.
    std::string problem() const;

    std::string home() const;
    std::string temporaryFolder() const;
    std::string supportFolder() const;
    // home/Applications, where a copy counts as installed.
    std::string applications() const;
    const std::string& root() const { return scratch.path(); }

    LocalHttpsServer& server() { return https; }
    // The window's listener; only with Needs::window.
    PrivateSpeechDispatcher& speech() { return *voice; }

    // Makes a signed release of version from the program of that version,
    // served at archiveURL(version), with its feed beside it; empty on
    // success, else the release tool's complaint.
    std::string publish(const std::string& version);
    // The same, with the bundle altered before it is signed.
    std::string publish(const std::string& version, const std::function<void(const std::string& bundle)>& alter);
    std::string archiveURL(const std::string& version) const;
    // The address the programs started from now on read their feed from;
    // publish points it at the feed it wrote.
    void setFeed(const std::string& url) { feedURL = url; }
    const std::string& feed() const { return feedURL; }
    std::string releaseKeyFile() const;
    // Whether the programs started from now on are told to trust the local
    // server's certificate (they are at first).
    void setTrustsServer(bool trusts) { trustsServer = trusts; }
    // An environment variable for the programs started from now on; an empty
    // value removes it again.
    void setVariable(const QString& name, const QString& value) { variables[name] = value; }

    // Starts a program as this user, with the given arguments; what it
    // writes to stderr shows in this program's unless kept apart.
    QProcess& start(const std::string& program, const QStringList& arguments = {},
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);
    // A command-line mode's end (within a minute). Its errors are passed on
    // to this program's stderr as well.
    struct Ended {
        bool finished = false;
        int exitCode = -1;
        std::string output;
        std::string errors;
    };
    Ended runToEnd(const std::string& program, const QStringList& arguments);
    // The end of a program started with its channels kept apart.
    static Ended waitToEnd(QProcess& process);

    // Kills every process under the scratch folder and waits for those it started.
    void killAll();

private:
    QProcessEnvironment environment() const;

    ScratchFolder scratch;
    LocalHttpsServer https;
    std::optional<PrivateSpeechDispatcher> voice;
    std::string feedURL;
    bool trustsServer = true;
    std::map<QString, QString> variables;
    std::vector<std::unique_ptr<QProcess>> started;
};

}  // namespace vantora::testing
