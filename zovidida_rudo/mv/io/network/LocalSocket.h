#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "mv/io/network/AbstractSocket.h"

namespace F2::io {

// A Unix-domain stream socket. One that connected itself or adopted a descriptor runs its
// own poll thread, which calls readyReadHandler whenever data waits (data nobody handles
// is read and dropped). A connection accepted by a LocalSocketServer is watched by the
// server's poll thread instead.
//
// Both ends must belong to the same user: the peer's uid is checked when connecting and
// when adopting a descriptor (the server checks the connections it accepts).
//
// Writes are whole: write() returns the full count or -1 after logging why. Closing,
// disconnecting and destroying join the poll thread when done from another thread; done
// on the poll thread itself (inside readyReadHandler), the thread ends after the handler
// returns. closedHandler runs with the socket's lock held and in the middle of a read:
// it must not destroy the socket (hand that to another thread).
//
// Threads: readyReadHandler runs on the poll thread (the server's for accepted
// connections); closedHandler on whichever thread saw or caused the close.
class LocalSocket : public AbstractSocket {
public:
    LocalSocket();
    // A connection accepted by a server; the server's poll thread watches it.
    explicit LocalSocket(int descriptor);
    ~LocalSocket() override;

    bool connectToServer(const std::string& path) override;
    bool setHandle(int descriptor) override;
    bool isOpen() const override;

    // Handler setters that are safe while the poll thread runs; assigning the public
    // members directly is only safe before the socket is connected or on the poll thread.
    void setReadyReadHandler(std::function<void()> handler);
    void setClosedHandler(std::function<void()> handler);
    // A copy of readyReadHandler taken under the lock, for the thread that calls it.
    std::function<void()> readyReadHandlerCopy();

    // The descriptor, readable from any thread; -1 when closed.
    int socketDescriptor() const { return m_descriptor.load(); }

    // The uid a peer must run as; the process's effective uid unless changed.
    void setExpectedPeerUid(uid_t uid) { m_expectedPeerUid = uid; }
    uid_t expectedPeerUid() const { return m_expectedPeerUid; }
    // How long a write waits for the peer to take more bytes before it gives up.
    void setWriteTimeout(int milliseconds) { m_writeTimeoutMs = milliseconds; }

protected:
    std::int64_t readData(char* buffer, std::int64_t size) override;
    std::int64_t writeData(const char* data, std::int64_t size) override;
    void closeDevice() override;

private:
    class LocalSocketPrivate;
    friend class LocalSocketPrivate;

    // The closing sequence; the caller holds m_mutex. Never joins the poll thread.
    void closeLocked();
    // Frees a poll part: joins its thread, or, on that very thread, lets it free itself.
    static void retire(std::unique_ptr<LocalSocketPrivate> part);

    std::unique_ptr<LocalSocketPrivate> m_poll;
    mutable std::recursive_mutex m_mutex;
    // Serialises whole writes so that frames from two threads never interleave.
    std::mutex m_writeMutex;
    std::atomic<int> m_descriptor{-1};
    uid_t m_expectedPeerUid;
    int m_writeTimeoutMs = 10000;
};

} // namespace F2::io
