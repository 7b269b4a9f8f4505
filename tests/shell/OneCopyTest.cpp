#include "shell/OneCopy.h"

#include "base/Identity.h"
#include "base/Paths.h"
#include "support/ScratchFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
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
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.toUtf8().constData());
        ASSERT_EQ(bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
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

TEST_F(OneCopyTest, AnotherUserCannotReachTheChannel) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    OneCopy first(place());
    int forwarded = 0;
    QObject::connect(&first, &OneCopy::anotherCopyStarted, [&forwarded] { ++forwarded; });
    ASSERT_EQ(first.claim(), OneCopy::Claim::first);
    const QByteArray path = socketPath.toUtf8();
    const pid_t child = fork();
    if (child == 0) {
        // As "nobody": connect and ask, with nothing of Qt.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
        if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(0);
        (void)!write(descriptor, "forward\n", 8);
        char answer[4] = {};
        _exit(read(descriptor, answer, 3) > 0 ? 1 : 2);
    }
    int status = 0;
    QElapsedTimer waited;
    waited.start();
    while (waitpid(child, &status, WNOHANG) == 0 && waited.elapsed() < 30000) QCoreApplication::processEvents();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 1) << "another user was answered";
    EXPECT_NE(WEXITSTATUS(status), 3) << "could not become another user";
    EXPECT_EQ(forwarded, 0);
}

}  // namespace
}  // namespace vantora
