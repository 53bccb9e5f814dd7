#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

namespace F2::io {

class LocalSocket;

// Listens on a Unix-domain path; its poll thread accepts connections and calls their
// readyReadHandler. newConnectionHandler runs on that thread for every accepted
// connection and sets its handlers. Connections from a process of another uid are refused.
class LocalSocketServer {
public:
    LocalSocketServer();
    LocalSocketServer(const LocalSocketServer&) = delete;
    LocalSocketServer& operator=(const LocalSocketServer&) = delete;
    virtual ~LocalSocketServer();

    bool listen(const std::string& path, int backlog);
    bool open(const std::string& path, int backlog);
    // Stops accepting; the connections stay open until the next open or destruction.
    void close();

    bool isListening() const;
    int handle() const;
    std::string name() const;
    // The last failure text; failures are not logged.
    std::string errorString() const;
    bool fail(const std::string& text);

    // The uid a peer must run as; the process's effective uid unless changed.
    void setExpectedPeerUid(uid_t uid);
    uid_t expectedPeerUid() const;

    std::function<void(std::shared_ptr<LocalSocket>)> newConnectionHandler;
    std::function<void()> closedHandler;

private:
    class LocalSocketServerPrivate;
    friend class LocalSocketServerUnix;

    std::unique_ptr<LocalSocketServerPrivate> m_d;
    uid_t m_expectedPeerUid;
};

} // namespace F2::io
