#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "mv/io/polling/UnixPollSystem.h"

namespace F2::io {

class LocalSocket;
class LocalSocketServer;

// The poll loop of a LocalSocketServer: accepts connections and watches them. The list of
// connections is touched by the poll thread only while it runs.
class LocalSocketServerUnix : public UnixPollSystem {
public:
    explicit LocalSocketServerUnix(LocalSocketServer* server);
    ~LocalSocketServerUnix() override;

    bool listen();
    bool isListenning() const { return isRunning(); }
    // Stops the thread, disconnects every connection and empties the list.
    void close();
    void newConnection();
    size_t connectionCount() const { return m_connections.size(); }
    // The listening descriptor, -1 when none (the loop then ends).
    void setListeningDescriptor(int fd) { m_listening.store(fd); }

    int fillDescriberSets(PollSet& sets) override;
    void checkParameters(int error, PollSet& sets) override;
    void processDescriberSets(PollSet& sets) override;

private:
    void dropClosedConnections();

    LocalSocketServer* m_server;
    std::atomic<int> m_listening{-1};
    std::vector<std::shared_ptr<LocalSocket>> m_connections;
};

} // namespace F2::io
