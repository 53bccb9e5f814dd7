// Messages other local programs send to the client's message port: one datagram of a
// big-endian message id and the data. Each input is sent to a live port over its socket.
// Oracle: a datagram of at least four bytes arrives whole, split into id and data; a shorter
// one is refused, and nothing else is delivered.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "f2-platforms/linux/MessagePort.h"
#include "mv/io/network/LocalSocketPath.h"

namespace {

constexpr std::size_t kMaxSize = 4096;

struct Port {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::int32_t, std::string>> delivered;
    std::string path;
    std::unique_ptr<F2::MessagePort> port;

    Port()
    {
        char folder[] = "/tmp/message-port-fuzz-XXXXXX";
        if (!::mkdtemp(folder))
            std::abort();
        path = std::string(folder) + "/port";
        F2::MessagePort::Options options;
        options.maxMessageSize = kMaxSize;
        // Handler calls run at once on the port's thread instead of on a frame thread.
        options.dispatcher = [](std::function<void()> work) { work(); };
        port = F2::MessagePort::openAt(path, [this](std::int32_t id, const std::string& data) {
            std::lock_guard<std::mutex> lock(mutex);
            delivered.emplace_back(id, data);
            changed.notify_all();
        }, options);
        if (!port)
            std::abort();
    }
};

Port& livePort()
{
    static Port port;
    return port;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxSize)
        return 0;
    Port& port = livePort();
    const std::size_t received = port.port->receivedCount();
    const std::size_t refused = port.port->refusedCount();

    sockaddr_un address {};
    socklen_t length = 0;
    if (!F2::io::localsocket::makeAddress(port.path, address, length))
        std::abort();
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        std::abort();
    if (::send(fd, data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size))
        std::abort();
    ::close(fd);

    // An empty datagram looks like a sender that left without a message: neither count moves.
    if (size == 0)
        return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port.port->receivedCount() == received && port.port->refusedCount() == refused) {
        if (std::chrono::steady_clock::now() > deadline)
            std::abort();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::unique_lock<std::mutex> lock(port.mutex);
    if (size < 4) {
        if (port.port->refusedCount() != refused + 1 || !port.delivered.empty())
            std::abort();
        return 0;
    }
    // The count moves just before the handler runs.
    port.changed.wait_for(lock, std::chrono::seconds(10), [&] { return !port.delivered.empty(); });
    if (port.delivered.size() != 1)
        std::abort();
    std::uint32_t networkId = 0;
    std::memcpy(&networkId, data, 4);
    const auto id = static_cast<std::int32_t>(ntohl(networkId));
    if (port.delivered[0].first != id ||
        port.delivered[0].second != std::string(reinterpret_cast<const char*>(data) + 4, size - 4))
        std::abort();
    port.delivered.clear();
    return 0;
}
