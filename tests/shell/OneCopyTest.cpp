#include "shell/OneCopy.h"

#include "support/ScratchFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantora {
namespace {

using testing::ScratchFolder;

class OneCopyTest : public ::testing::Test {
protected:
    // A later copy runs on its own thread, as it would in its own process,
    // while this thread's event loop lets the first copy answer.
    OneCopy::Claim claimFromAnotherCopy() {
        auto later = std::async(std::launch::async, [path = socketPath] { return OneCopy(path).claim(); });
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
};

TEST_F(OneCopyTest, ALaterCopyHandsOverAndTheFirstIsAskedToComeForward) {
    OneCopy first(socketPath);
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
    OneCopy first(socketPath);
    ASSERT_EQ(first.claim(), OneCopy::Claim::first);
    EXPECT_EQ(claimFromAnotherCopy(), OneCopy::Claim::handedOver);
}

TEST_F(OneCopyTest, AnotherUserCannotReachTheChannel) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    OneCopy first(socketPath);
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
