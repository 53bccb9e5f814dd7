#include "mv/io/network/LocalSocketServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "mv/io/Posix.h"
#include "mv/io/network/LocalSocket.h"
#include "mv/io/network/LocalSocketPath.h"
#include "mv/io/network/LocalSocketServerUnix.h"

namespace F2::io {

namespace {
constexpr int DiscardBlock = 512;
}

class LocalSocketServer::LocalSocketServerPrivate {
public:
    explicit LocalSocketServerPrivate(LocalSocketServer* server) : poll(server) {}
    ~LocalSocketServerPrivate()
    {
        poll.close();
        posix::closeDescriptor(descriptor);
    }

    LocalSocketServerUnix poll;
    int descriptor = -1;
    std::string name;
    std::string error;
};

LocalSocketServer::LocalSocketServer()
    : m_d(std::make_unique<LocalSocketServerPrivate>(this)), m_expectedPeerUid(::geteuid())
{
}

LocalSocketServer::~LocalSocketServer()
{
    closedHandler = nullptr;
    close();
    m_d.reset();
}

bool LocalSocketServer::listen(const std::string& path, int backlog)
{
    if (isListening())
        return fail("server is busy, already listening");
    return open(path, backlog);
}

bool LocalSocketServer::open(const std::string& path, int backlog)
{
    if (isListening())
        return false;
    m_d.reset();
    m_d = std::make_unique<LocalSocketServerPrivate>(this);

    sockaddr_un address {};
    socklen_t length = 0;
    if (!localsocket::makeAddress(path, address, length))
        return fail("socket path does not fit a socket address");

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail("cannot create socket for server");
    auto failAndClose = [&](const char* text) {
        posix::closeDescriptor(fd);
        return fail(text);
    };

    // A socket file left by a server that died would block bind. Only a socket is removed:
    // a path that names some other file is an error, not something to delete.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        ::unlink(path.c_str());

    const int reuse = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) != 0)
        return failAndClose("cannot setup server socket options");
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        return failAndClose("cannot bind socket to address");
    ::chmod(path.c_str(), 0600);

    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags == -1 || ::fcntl(fd, F_SETFL, statusFlags | O_NONBLOCK) == -1 || ::listen(fd, backlog) != 0)
        return failAndClose("cannot listen socket");

    m_d->descriptor = fd;
    m_d->name = path;
    m_d->poll.setListeningDescriptor(fd);
    if (m_d->poll.listen())
        return true;
    m_d->poll.setListeningDescriptor(-1);
    posix::closeDescriptor(m_d->descriptor);
    m_d->descriptor = -1;
    return fail("cannot start the poll thread");
}

void LocalSocketServer::close()
{
    if (!isListening())
        return;
    if (m_d->poll.isPollThread())
        m_d->poll.requestStop();
    else
        m_d->poll.stop();
    m_d->poll.setListeningDescriptor(-1);
    ::shutdown(m_d->descriptor, SHUT_RDWR);
    posix::closeDescriptor(m_d->descriptor);
    m_d->descriptor = -1;
    m_d->name.clear();
    auto handler = std::move(closedHandler);
    closedHandler = nullptr;
    if (handler)
        handler();
}

bool LocalSocketServer::isListening() const
{
    return m_d && m_d->poll.isListenning() && m_d->descriptor != -1;
}

int LocalSocketServer::handle() const
{
    return m_d->descriptor;
}

std::string LocalSocketServer::name() const
{
    return m_d->name;
}

std::string LocalSocketServer::errorString() const
{
    return m_d->error;
}

bool LocalSocketServer::fail(const std::string& text)
{
    m_d->error = text;
    return false;
}

void LocalSocketServer::setExpectedPeerUid(uid_t uid)
{
    m_expectedPeerUid = uid;
}

uid_t LocalSocketServer::expectedPeerUid() const
{
    return m_expectedPeerUid;
}

LocalSocketServerUnix::LocalSocketServerUnix(LocalSocketServer* server) : UnixPollSystem(-1), m_server(server) {}

LocalSocketServerUnix::~LocalSocketServerUnix()
{
    close();
}

bool LocalSocketServerUnix::listen()
{
    return canRun() && start();
}

void LocalSocketServerUnix::close()
{
    stop();
    for (auto& connection : m_connections)
        connection->disconnect();
    m_connections.clear();
}

void LocalSocketServerUnix::dropClosedConnections()
{
    m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                       [](const std::shared_ptr<LocalSocket>& c) { return !c->isOpen(); }),
                        m_connections.end());
}

int LocalSocketServerUnix::fillDescriberSets(PollSet& sets)
{
    dropClosedConnections();
    sets.clear();
    int highest = -1;
    for (const auto& connection : m_connections) {
        const int fd = connection->socketDescriptor();
        sets.addRead(fd);
        highest = std::max(highest, fd);
    }
    const int listening = m_listening.load();
    if (listening < 0)
        return -1;
    sets.addRead(listening);
    return std::max(highest, listening);
}

void LocalSocketServerUnix::checkParameters(int, PollSet&)
{
    dropClosedConnections();
}

void LocalSocketServerUnix::processDescriberSets(PollSet& sets)
{
    if (sets.isReadable(m_listening.load()))
        newConnection();
    // By index: a handler may not add connections, but newConnection above may have.
    for (size_t i = 0; i < m_connections.size(); ++i) {
        LocalSocket& connection = *m_connections[i];
        if (!sets.isReadable(connection.socketDescriptor()))
            continue;
        if (auto handler = connection.readyReadHandlerCopy()) {
            handler();
            continue;
        }
        // Left unread it would stay readable and keep the loop spinning.
        char discard[DiscardBlock];
        while (connection.read(discard, DiscardBlock) > 0) {
        }
    }
}

void LocalSocketServerUnix::newConnection()
{
    const int listening = m_listening.load();
    const int fd = posix::retry([&] { return ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); });
    if (fd < 0)
        return;
    if (!localsocket::isPeerAllowed(fd, m_server->expectedPeerUid())) {
        posix::closeDescriptor(fd);
        return;
    }
    auto connection = std::make_shared<LocalSocket>(fd);
    m_connections.push_back(connection);
    if (m_server->newConnectionHandler)
        m_server->newConnectionHandler(connection);
}

} // namespace F2::io
