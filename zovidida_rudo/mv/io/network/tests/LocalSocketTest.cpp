#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocketTestSupport.h"
#include "mv/io/network/LocalSocket.h"
#include "mv/io/network/LocalSocketPath.h"
#include "mv/io/network/LocalSocketServer.h"

namespace F2::io {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;
using testing::waitFor;

// A server that keeps its connections and collects what each one receives.
class CollectingServer {
public:
    CollectingServer()
    {
        server.newConnectionHandler = [this](std::shared_ptr<LocalSocket> connection) {
            LocalSocket* raw = connection.get();
            connection->readyReadHandler = [this, raw] {
                const auto bytes = raw->readAll();
                std::lock_guard lock(mutex);
                received.append(bytes.data(), bytes.size());
            };
            connection->closedHandler = [this] { ++closedConnections; };
            std::lock_guard lock(mutex);
            connections.push_back(std::move(connection));
        };
    }
    ~CollectingServer()
    {
        // The connections call back into this object until the server is gone.
        server.close();
        std::lock_guard lock(mutex);
        for (auto& connection : connections)
            connection->close();
    }

    std::string text()
    {
        std::lock_guard lock(mutex);
        return received;
    }
    size_t size()
    {
        std::lock_guard lock(mutex);
        return received.size();
    }
    std::shared_ptr<LocalSocket> connection(size_t index)
    {
        std::lock_guard lock(mutex);
        return index < connections.size() ? connections[index] : nullptr;
    }

    LocalSocketServer server;
    std::mutex mutex;
    std::string received;
    std::vector<std::shared_ptr<LocalSocket>> connections;
    std::atomic<int> closedConnections{0};
};

class LocalSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        path = folder / "test.socket";
    }

    TempFolder folder;
    std::string path;
};

TEST_F(LocalSocketTest, ClientAndServerExchangeBytes)
{
    CollectingServer collector;
    ASSERT_TRUE(collector.server.listen(path, 5)) << collector.server.errorString();
    EXPECT_TRUE(collector.server.isListening());
    EXPECT_EQ(collector.server.name(), path);

    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    LocalSocket client;
    std::mutex mutex;
    std::string fromServer;
    client.setReadyReadHandler([&] {
        const auto bytes = client.readAll();
        std::lock_guard lock(mutex);
        fromServer.append(bytes.data(), bytes.size());
    });
    ASSERT_TRUE(client.connectToServer(path));
    EXPECT_TRUE(client.isOpen());

    EXPECT_EQ(client.send("hello"), 5);
    ASSERT_TRUE(waitFor([&] { return collector.text() == "hello"; }));

    auto connection = collector.connection(0);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->send("back"), 4);
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return fromServer == "back";
    }));

    EXPECT_FALSE(client.connectToServer(path)) << "already opened";
}

TEST_F(LocalSocketTest, OneMebibyteArrivesWholeAndAClosedPeerRaisesNoSignal)
{
    struct sigaction current {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &current), 0);
    ASSERT_EQ(current.sa_handler, SIG_DFL) << "a SIGPIPE would end this test process";

    CollectingServer collector;
    ASSERT_TRUE(collector.server.listen(path, 5));
    LocalSocket client;
    ASSERT_TRUE(client.connectToServer(path));

    std::string payload(1 << 20, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 131 + i / 7);
    // Far more than the socket buffer: the write must wait for the reader and go on.
    EXPECT_EQ(client.send(payload), static_cast<std::int64_t>(payload.size()));
    ASSERT_TRUE(waitFor([&] { return collector.size() >= payload.size(); }));
    EXPECT_TRUE(collector.text() == payload);

    // The peer goes away; writing must fail, not kill the process.
    auto connection = collector.connection(0);
    ASSERT_TRUE(connection);
    connection->close();
    ASSERT_TRUE(waitFor([&] { return !client.isOpen() || client.send("x") == -1; }));
    EXPECT_EQ(client.send(payload), -1);
}

TEST_F(LocalSocketTest, ClosingFromAnotherThreadJoinsThePollThread)
{
    CollectingServer collector;
    ASSERT_TRUE(collector.server.listen(path, 5));

    LocalSocket client;
    std::atomic<bool> inHandler{false};
    std::atomic<bool> handlerDone{false};
    std::atomic<int> closed{0};
    client.setReadyReadHandler([&] {
        inHandler = true;
        std::this_thread::sleep_for(200ms);
        client.readAll();
        handlerDone = true;
    });
    client.setClosedHandler([&] { ++closed; });
    ASSERT_TRUE(client.connectToServer(path));
    ASSERT_TRUE(waitFor([&] { return collector.connection(0) != nullptr; }));
    collector.connection(0)->send("wake");
    ASSERT_TRUE(waitFor([&] { return inHandler.load(); }));

    client.close();
    EXPECT_TRUE(handlerDone) << "close returned while the poll thread was still in its handler";
    EXPECT_FALSE(client.isOpen());
    EXPECT_EQ(closed, 1);
    client.close();
    client.disconnect();
    EXPECT_EQ(closed, 1) << "the closed handler runs once";
}

TEST_F(LocalSocketTest, PeerCloseEndsTheSocketOnce)
{
    CollectingServer collector;
    ASSERT_TRUE(collector.server.listen(path, 5));
    LocalSocket client;
    std::atomic<int> closed{0};
    client.setClosedHandler([&] { ++closed; });
    ASSERT_TRUE(client.connectToServer(path));
    ASSERT_TRUE(waitFor([&] { return collector.connection(0) != nullptr; }));

    collector.connection(0)->close();
    ASSERT_TRUE(waitFor([&] { return closed == 1; })) << "no readyReadHandler: the poll thread reads and sees the end";
    EXPECT_FALSE(client.isOpen());
    char byte = 0;
    EXPECT_EQ(client.read(&byte, 1), -1);
    client.close();
    EXPECT_EQ(closed, 1);

    // A closed socket connects again.
    ASSERT_TRUE(client.connectToServer(path));
    EXPECT_EQ(client.send("again"), 5);
    EXPECT_TRUE(waitFor([&] { return collector.text() == "again"; }));
}

TEST_F(LocalSocketTest, DestroyingTheSocketInsideItsOwnHandlerIsSafe)
{
    CollectingServer collector;
    ASSERT_TRUE(collector.server.listen(path, 5));
    auto client = std::make_shared<LocalSocket>();
    std::atomic<bool> released{false};
    std::shared_ptr<LocalSocket> holder = client;
    client->setReadyReadHandler([&holder, &released] {
        holder->readAll();
        holder.reset(); // the last reference, dropped on the socket's own poll thread
        released = true;
    });
    ASSERT_TRUE(client->connectToServer(path));
    client.reset();
    ASSERT_TRUE(waitFor([&] { return collector.connection(0) != nullptr; }));
    collector.connection(0)->send("bye");
    EXPECT_TRUE(waitFor([&] { return released.load(); }));
    EXPECT_TRUE(waitFor([&] { return collector.closedConnections == 1; }));
}

TEST_F(LocalSocketTest, StaleSocketFileDoesNotBlockListening)
{
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        socklen_t length = 0;
        ASSERT_TRUE(localsocket::makeAddress(path, address, length));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
        ::close(fd); // a dead server: the file stays
    }
    LocalSocketServer server;
    ASSERT_TRUE(server.listen(path, 5)) << server.errorString();
    EXPECT_FALSE(server.listen(path, 5));
    EXPECT_EQ(server.errorString(), "server is busy, already listening");

    LocalSocket client;
    EXPECT_TRUE(client.connectToServer(path));

    std::atomic<int> serverClosed{0};
    server.closedHandler = [&] { ++serverClosed; };
    server.close();
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(serverClosed, 1);
    EXPECT_TRUE(server.name().empty());

    // Its own socket file, left behind, does not block it either.
    ASSERT_TRUE(server.listen(path, 5)) << server.errorString();
    LocalSocket again;
    EXPECT_TRUE(again.connectToServer(path));
}

TEST_F(LocalSocketTest, AFileThatIsNotASocketIsNeitherRemovedNorListenedOn)
{
    const std::string file = folder / "plain";
    std::ofstream(file) << "keep me";
    LocalSocketServer server;
    EXPECT_FALSE(server.listen(file, 5));
    EXPECT_EQ(server.errorString(), "cannot bind socket to address");
    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(LocalSocketTest, ConnectingToNothingAndTooLongPathsFail)
{
    LocalSocket client;
    EXPECT_FALSE(client.connectToServer(folder / "nobody.socket"));
    EXPECT_FALSE(client.isOpen());

    const std::string tooLong = folder.path() + "/" + std::string(sizeof(sockaddr_un::sun_path), 'x');
    EXPECT_FALSE(client.connectToServer(tooLong));
    LocalSocketServer server;
    EXPECT_FALSE(server.listen(tooLong, 5));
    EXPECT_EQ(server.errorString(), "socket path does not fit a socket address");
}

TEST_F(LocalSocketTest, PeersOfAnotherUidAreRefused)
{
    // The kernel reports our own uid for every peer here; expecting another uid stands in
    // for a peer run by another user.
    const uid_t other = ::geteuid() + 1;

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    uid_t seen = 12345;
    ASSERT_TRUE(localsocket::peerUid(pair[0], seen));
    EXPECT_EQ(seen, ::geteuid());
    EXPECT_TRUE(localsocket::isPeerAllowed(pair[0], ::geteuid()));
    EXPECT_FALSE(localsocket::isPeerAllowed(pair[0], other));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_FALSE(localsocket::isPeerAllowed(pipeEnds[0], ::geteuid())) << "not a socket: no peer to trust";
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    LocalSocket adopting;
    adopting.setExpectedPeerUid(other);
    EXPECT_FALSE(adopting.setHandle(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);

    // The server refuses a client of another uid: the connection is closed at once.
    CollectingServer strict;
    strict.server.setExpectedPeerUid(other);
    ASSERT_TRUE(strict.server.listen(path, 5));
    LocalSocket client;
    std::atomic<int> closed{0};
    client.setClosedHandler([&] { ++closed; });
    if (client.connectToServer(path)) {
        EXPECT_TRUE(waitFor([&] { return closed == 1; }));
    }
    EXPECT_EQ(strict.connection(0), nullptr);
    strict.server.close();

    // The client refuses a server of another uid.
    CollectingServer open;
    ASSERT_TRUE(open.server.listen(path, 5));
    LocalSocket careful;
    careful.setExpectedPeerUid(other);
    EXPECT_FALSE(careful.connectToServer(path));
    EXPECT_FALSE(careful.isOpen());
}

TEST_F(LocalSocketTest, DescriptorsAbove1023AreWatched)
{
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < 2048) {
        limit.rlim_cur = std::min<rlim_t>(2048, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < 2048)
        GTEST_SKIP() << "cannot raise the descriptor limit";

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const int high = 1500;
    ASSERT_EQ(::dup2(pair[0], high), high);
    ::close(pair[0]);

    LocalSocket socket;
    std::atomic<bool> got{false};
    socket.setReadyReadHandler([&] { got = socket.readAll().toStdString() == "ping"; });
    ASSERT_TRUE(socket.setHandle(high));
    ASSERT_EQ(::write(pair[1], "ping", 4), 4);
    EXPECT_TRUE(waitFor([&] { return got.load(); }));
    socket.close();
    ::close(pair[1]);
}

TEST(LocalSocketPathTest, ChoosesAPrivateDirectory)
{
    TempFolder root;
    const uid_t uid = ::geteuid();

    // A private runtime directory is used as it is.
    const std::string runtime = root / "run";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    EXPECT_EQ(localsocket::runtimeDirectoryFor((runtime + "/").c_str(), root.path(), uid), runtime);

    // One that others may enter, a relative one or none: the fallback, made 0700.
    const std::string shared = root / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    const std::string fallback = root / ("kestrel-" + std::to_string(uid));
    for (const char* candidate : {shared.c_str(), "relative/dir", static_cast<const char*>(nullptr)})
        EXPECT_EQ(localsocket::runtimeDirectoryFor(candidate, root.path(), uid), fallback);
    struct stat info {};
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A runtime directory of another owner is not private to us.
    EXPECT_FALSE(localsocket::isPrivateDirectory(runtime, uid + 1));

    // A fallback that others could have written into, or a link, is refused.
    ASSERT_EQ(::chmod(fallback.c_str(), 0777), 0);
    EXPECT_EQ(localsocket::runtimeDirectoryFor(nullptr, root.path(), uid), "");
    ASSERT_EQ(::rmdir(fallback.c_str()), 0);
    ASSERT_EQ(::symlink(runtime.c_str(), fallback.c_str()), 0);
    EXPECT_EQ(localsocket::runtimeDirectoryFor(nullptr, root.path(), uid), "");
}

TEST(LocalSocketPathTest, SocketPathsAreNamesInTheRuntimeDirectory)
{
    TempFolder root;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", root.path().c_str(), 1);

    EXPECT_EQ(localsocket::userSocketPath("kestrel.updateservice.socket"), root / "kestrel.updateservice.socket");
    for (const char* bad : {"", ".", "..", "a/b", "../x"})
        EXPECT_EQ(localsocket::userSocketPath(bad), "") << bad;
    EXPECT_EQ(localsocket::userSocketPath(std::string(sizeof(sockaddr_un::sun_path), 'n')), "");

    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace F2::io
