#include "shell/OneCopy.h"

#include "base/Identity.h"
#include "base/Paths.h"
#include "support/ScratchFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vantora {
namespace {

using testing::ScratchFolder;

sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.toUtf8().constData());
    return address;
}

// Lets this thread's event loop run until done says so; false when it never
// does.
bool runEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 30000) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class OneCopyTest : public ::testing::Test {
protected:
    // A later copy runs on its own thread, as it would in its own process,
    // while this thread's event loop lets the first copy answer.
    OneCopy::Claim claimFromAnotherCopy() {
        auto later = std::async(std::launch::async, [place = place()] { return OneCopy(place).claim(); });
        QElapsedTimer waited;
        waited.start();
        while (later.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            QCoreApplication::processEvents();
            if (waited.elapsed() > 30000) ADD_FAILURE() << "the later copy never finished";
        }
        return later.get();
    }

    // A socket file that nothing listens on, as a killed copy leaves it.
    void leaveStaleSocket() {
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf(socketPath);
        ASSERT_EQ(bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(descriptor, 1), 0);
        close(descriptor);
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    ScratchFolder folder;
    QString socketPath = QString::fromStdString(folder.file("one-copy.sock"));
    QString lockPath = QString::fromStdString(folder.file("one-copy.lock"));
    OneCopy::Place place() const { return {lockPath, socketPath}; }
};

TEST_F(OneCopyTest, ALaterCopyHandsOverAndTheFirstIsAskedToComeForward) {
    OneCopy first(place());
    int forwarded = 0;
    QObject::connect(&first, &OneCopy::anotherCopyStarted, [&forwarded] { ++forwarded; });
    ASSERT_EQ(first.claim(), OneCopy::Claim::first);
    EXPECT_EQ(claimFromAnotherCopy(), OneCopy::Claim::handedOver);
    EXPECT_EQ(claimFromAnotherCopy(), OneCopy::Claim::handedOver);
    QCoreApplication::processEvents();
    EXPECT_EQ(forwarded, 2);
}

TEST_F(OneCopyTest, ASocketLeftByAKilledCopyDoesNotBlockAStart) {
    leaveStaleSocket();
    OneCopy first(place());
    ASSERT_EQ(first.claim(), OneCopy::Claim::first);
    EXPECT_EQ(claimFromAnotherCopy(), OneCopy::Claim::handedOver);
}

// A connection that never asks, asks at too great a length, or asks and
// hangs up at once is done with, and the running copy answers the next copy
// all the same.
TEST_F(OneCopyTest, AnOddConnectionIsDroppedAndTheNextCopyIsAnswered) {
    OneCopy first(place());
    int forwarded = 0;
    QObject::connect(&first, &OneCopy::anotherCopyStarted, [&forwarded] { ++forwarded; });
    ASSERT_EQ(first.claim(), OneCopy::Claim::first);
    struct Case {
        const char* name;
        std::string request;
        bool hangsUp;
        int asked;
    };
    const std::string tooLong = "forward\n" + std::string(OneCopy::longestRequest - 7, 'x');
    for (const Case& c : {Case{"silent", "", false, 0}, Case{"too long", tooLong, false, 0},
                          Case{"hangs up", "forward\n", true, 1}}) {
        SCOPED_TRACE(c.name);
        const int forwardedBefore = forwarded;
        int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(socketPath);
        ASSERT_EQ(connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(send(peer, c.request.data(), c.request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.request.size()));
        if (c.hangsUp) {
            close(peer);
            peer = -1;
        }

        EXPECT_EQ(claimFromAnotherCopy(), OneCopy::Claim::handedOver);
        EXPECT_TRUE(runEventsUntil([&] { return forwarded >= forwardedBefore + 1 + c.asked; }));
        if (peer < 0) continue;
        std::string heard;
        const bool dropped = runEventsUntil([&] {
            char buffer[64];
            const ssize_t got = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) heard.append(buffer, static_cast<std::size_t>(got));
            return got == 0 || (got < 0 && errno != EAGAIN);
        });
        close(peer);
        EXPECT_TRUE(dropped);
        EXPECT_EQ(heard, "");
        EXPECT_EQ(forwarded, forwardedBefore + 1 + c.asked);
    }
}

// The socket is this user's alone from the moment it exists, whatever the
// umask; a umask that takes the user's own bits does not lock the user out.
TEST_F(OneCopyTest, TheSocketIsPrivateWhateverTheUmask) {
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        SCOPED_TRACE(mask);
        const mode_t umaskBefore = ::umask(mask);
        OneCopy first(place());
        const OneCopy::Claim claim = first.claim();
        ::umask(umaskBefore);
        ASSERT_EQ(claim, OneCopy::Claim::first);
        struct stat info {};
        ASSERT_EQ(::lstat(socketPath.toUtf8().constData(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, S_IRWXU);
    }
}

// Short tries, so a test of a copy that never answers ends soon.
constexpr OneCopy::Timings quickTimings{.forwardMilliseconds = 700, .lockWaitMilliseconds = 60000};

ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::lstat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_ino : 0;
}

// A running copy too stuck to answer (its event loop never runs here) keeps
// its socket and stays the running copy: the later copy gives up.
TEST_F(OneCopyTest, ALaterCopyNeverTakesOverFromACopyThatDoesNotAnswer) {
    OneCopy first(place());
    ASSERT_EQ(first.claim(), OneCopy::Claim::first);
    const ino_t socketBefore = inodeOf(socketPath);
    ASSERT_NE(socketBefore, 0u);
    {
        OneCopy later(place(), quickTimings);
        EXPECT_EQ(later.claim(), OneCopy::Claim::handedOver);
        EXPECT_FALSE(later.listening());
    }
    EXPECT_EQ(inodeOf(socketPath), socketBefore) << "the later copy replaced or removed the socket";
    EXPECT_TRUE(first.listening());
    EXPECT_EQ(claimFromAnotherCopy(), OneCopy::Claim::handedOver);
}

// The lock as another process holds it, released after a moment or never.
class HeldLock {
public:
    explicit HeldLock(const QString& path)
        : descriptor(::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        EXPECT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() {
        if (releaser.joinable()) releaser.join();
        if (descriptor >= 0) ::close(descriptor);
    }
    void releaseAfter(int milliseconds) {
        releaser = std::thread([this, milliseconds] {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            ::close(descriptor);
            descriptor = -1;
        });
    }

private:
    int descriptor;
    std::thread releaser;
};

// The copy an update relaunches waits for the old copy to let go; any other
// start that finds the lock taken hands over, even when nothing answers.
TEST_F(OneCopyTest, OnlyTheRelaunchedCopyWaitsForTheLock) {
    struct Case {
        bool waitForLock;
        OneCopy::Claim expected;
    };
    for (const Case c : {Case{true, OneCopy::Claim::first}, Case{false, OneCopy::Claim::handedOver}}) {
        SCOPED_TRACE(c.waitForLock);
        HeldLock oldCopy(lockPath);
        oldCopy.releaseAfter(1500);
        OneCopy next(place(), quickTimings);
        EXPECT_EQ(next.claim(c.waitForLock), c.expected);
        EXPECT_EQ(next.listening(), c.expected == OneCopy::Claim::first);
    }
}

TEST_F(OneCopyTest, AQuitRequestEndsTheTryingAtOnce) {
    HeldLock running(lockPath);
    OneCopy later(place(), OneCopy::Timings{.forwardMilliseconds = 600000, .lockWaitMilliseconds = 600000});
    EXPECT_EQ(later.claim(true, [] { return true; }), OneCopy::Claim::handedOver);
}

TEST_F(OneCopyTest, ACopyThatCannotListenSaysSoAndStillHoldsTheLock) {
    OneCopy first(OneCopy::Place{lockPath, QString::fromStdString(folder.file("missing/one-copy.sock"))});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(first.claim(), OneCopy::Claim::first);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(first.listening());
    EXPECT_NE(said.find("could not listen"), std::string::npos) << said;
    OneCopy later(place(), quickTimings);
    EXPECT_EQ(later.claim(), OneCopy::Claim::handedOver);
}

TEST_F(OneCopyTest, TheRelaunchMarkIsReadOnceAndNotPassedOn) {
    const std::string variable(C::relaunchedVariable);
    for (const auto& [value, relaunched] : {std::pair{"1", true}, std::pair{"0", false}, std::pair{"", false}}) {
        SCOPED_TRACE(value);
        ::setenv(variable.c_str(), value, 1);
        EXPECT_EQ(OneCopy::takeRelaunchedMark(), relaunched);
        EXPECT_EQ(std::getenv(variable.c_str()), nullptr);
        EXPECT_FALSE(OneCopy::takeRelaunchedMark());
    }
}

// Where the lock and socket go: the runtime folder only when it is this
// user's alone, else the support folder, and a socket path too long for a
// socket address is replaced by a short one in a private folder.
TEST_F(OneCopyTest, TheLockAndSocketGoOnlyIntoPrivateFolders) {
    namespace fs = std::filesystem;
    const std::string support = folder.file("support/Vantora");
    const std::string shared = folder.file("shared");
    const std::string own = folder.file("own");
    const std::string deep = folder.file(std::string(120, 'd'));
    for (const auto& path : {shared, own, deep}) fs::create_directories(path);
    ::chmod(shared.c_str(), 0755);
    ::chmod(own.c_str(), 0700);
    ::chmod(deep.c_str(), 0700);
    Paths::setDataDirOverride(support);
    struct Case {
        std::string runtime;
        std::string expectedFolder;
    };
    for (const Case& c : {Case{own, own}, Case{shared, support}, Case{"relative", support}, Case{deep, deep}}) {
        SCOPED_TRACE(c.runtime);
        ::setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        const auto found = OneCopy::placeForUser();
        ASSERT_TRUE(found);
        EXPECT_EQ(QFileInfo(found->lock).absolutePath().toStdString(), c.expectedFolder);
        const std::string socketFolder = QFileInfo(found->socket).absolutePath().toStdString();
        EXPECT_LE(found->socket.toUtf8().size(), OneCopy::longestSocketPath);
        EXPECT_TRUE(Paths::isPrivateFolder(socketFolder)) << socketFolder;
        if (c.expectedFolder != deep) {
            EXPECT_EQ(socketFolder, c.expectedFolder);
        }
    }
    // The shortened socket works like any other.
    const OneCopy::Place shortened = *OneCopy::placeForUser();
    {
        OneCopy first(shortened);
        ASSERT_EQ(first.claim(), OneCopy::Claim::first);
        EXPECT_TRUE(first.listening());
    }
    fs::remove_all(QFileInfo(shortened.socket).absolutePath().toStdString());
    ::unsetenv("XDG_RUNTIME_DIR");
    Paths::setDataDirOverride("");
}

// Runs body in a child process as the user "nobody"; it exits with body's
// result, or 3 when it could not become that user.
pid_t startAsAnotherUser(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        _exit(body());
    }
    return child;
}

// The child's exit code, while this thread's event loop lets a running copy
// answer; a child still running after a long while is killed.
int exitCodeOf(pid_t child) {
    int status = 0;
    QElapsedTimer waited;
    waited.start();
    while (waitpid(child, &status, WNOHANG) == 0) {
        QCoreApplication::processEvents();
        if (waited.elapsed() > 30000) {
            ::kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The folder is open to others here, so only the socket's own mode keeps
// another user out; with the socket widened, only the running copy's check
// of who is calling does.
TEST_F(OneCopyTest, AnotherUserCannotReachTheChannel) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ::chmod(folder.path().c_str(), 0711);
    OneCopy first(place());
    int forwarded = 0;
    QObject::connect(&first, &OneCopy::anotherCopyStarted, [&forwarded] { ++forwarded; });
    ASSERT_EQ(first.claim(), OneCopy::Claim::first);
    enum Outcome { refused = 0, answered = 1, dropped = 2 };
    struct Case {
        bool widened;
        Outcome expected;
    };
    for (const Case c : {Case{false, refused}, Case{true, dropped}}) {
        SCOPED_TRACE(c.widened);
        if (c.widened) ::chmod(socketPath.toUtf8().constData(), 0777);
        const sockaddr_un address = addressOf(socketPath);
        const pid_t child = startAsAnotherUser([&address] {
            // Nothing of Qt in the child: connect and ask.
            const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
            if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 0;
            (void)!send(descriptor, "forward\n", 8, MSG_NOSIGNAL);
            char answer[4] = {};
            return read(descriptor, answer, 3) > 0 ? 1 : 2;
        });
        EXPECT_EQ(exitCodeOf(child), c.expected) << "0 refused, 1 answered, 2 dropped, 3 not another user";
    }
    EXPECT_EQ(forwarded, 0);
}

// A later copy that finds another user's listener at the socket path tells
// it nothing.
TEST_F(OneCopyTest, ALaterCopyDoesNotAskAnotherUsersListener) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ::chmod(folder.path().c_str(), 0711);
    const std::string theirs = folder.file("theirs");
    ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    const QString theirSocket = QString::fromStdString(theirs + "/one-copy.sock");
    const sockaddr_un address = addressOf(theirSocket);
    HeldLock running(lockPath);
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = startAsAnotherUser([&address, &ready] {
        // Listens open to all, answers at once, and says whether it was asked.
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 4;
        if (::chmod(address.sun_path, 0777) != 0 || listen(listener, 4) != 0) return 4;
        (void)!write(ready[1], "r", 1);
        const int connection = accept(listener, nullptr, nullptr);
        (void)!send(connection, "ok\n", 3, MSG_NOSIGNAL);
        char request[16] = {};
        return read(connection, request, sizeof request - 1) > 0 ? 1 : 2;
    });
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the other user's listener did not start";
    ::close(ready[0]);
    OneCopy later(OneCopy::Place{lockPath, theirSocket}, quickTimings);
    EXPECT_EQ(later.claim(), OneCopy::Claim::handedOver);
    EXPECT_EQ(exitCodeOf(child), 2) << "1 asked, 3 not another user, 4 could not listen";
}

}  // namespace
}  // namespace vantora
