#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mv/io/network/LocalSocket.h"

// Binds itself to one connected socket: the socket's bytes go to processData on the
// socket's poll thread, and its close runs closedHandler. Build it before the peer can be
// expected to send (a client speaks first), or on the poll thread itself, as a server's
// new-connection handler does. Close the socket through socket() before destroying it.
class LocalSocketClient {
public:
    explicit LocalSocketClient(std::shared_ptr<F2::io::LocalSocket> socket);
    LocalSocketClient(const LocalSocketClient&) = delete;
    LocalSocketClient& operator=(const LocalSocketClient&) = delete;
    virtual ~LocalSocketClient();

    virtual void processData(const std::string& bytes) = 0;

    void socketReadyRead();
    std::string readAll();
    void socketClosed();
    // Every byte or -1 (the socket logs why).
    std::int64_t send(const std::string& bytes);
    std::shared_ptr<F2::io::LocalSocket> socket() const { return m_socket; }
    bool isDisconnected() const;

    std::function<void()> closedHandler;

private:
    std::shared_ptr<F2::io::LocalSocket> m_socket;
};
