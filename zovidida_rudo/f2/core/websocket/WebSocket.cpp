#include "f2/core/websocket/WebSocket.h"

#include <cstring>
#include <future>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "f2/core/websocket/WebSocketImpl.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

WebSocket::GlobalStatsRecord& GlobalStats()
{
    static WebSocket::GlobalStatsRecord stats;
    return stats;
}

void joinThread(std::thread& thread)
{
    try {
        thread.join();
    } catch (const std::system_error& error) {
        GetLogger()->error("Thread join: {}", error.what());
    }
}

} // namespace

WebSocket::Impl::Impl()
    : receiver(*this)
{
}

void WebSocket::Impl::onMessage(const char* data, std::size_t length, bool binary, std::size_t wireLength)
{
    receivedDataSize = wireLength;
    if (receiveHandler && !detached)
        receiveHandler(data, length, binary);
}

void WebSocket::Impl::onPing(const char* data, std::size_t length)
{
    sendData(10, data, length);
}

void WebSocket::Impl::onClose(std::uint16_t code, bool valid)
{
    // Answer the server's close before the state leaves OPEN (sends need OPEN).
    unsigned char reply[2] = {0x03, 0xEA}; // 1002, protocol error
    std::size_t replyLength = 2;
    if (valid) {
        reply[0] = static_cast<unsigned char>(code >> 8);
        reply[1] = static_cast<unsigned char>(code & 0xFF);
        replyLength = code == 0 ? 0 : 2;
    }
    sendData(8, reinterpret_cast<const char*>(reply), replyLength);
    enterClosing();
}

void WebSocket::Impl::setState(ReadyState state)
{
    readyState.exchange(state);
    if (countTraffic && state == CLOSED)
        ++GlobalStats().disconnects;
    if (countTraffic && state == OPEN)
        ++GlobalStats().connects;
    if (readyStateHandler && !detached)
        readyStateHandler(state);
}

void WebSocket::Impl::enterClosing()
{
    // close() and the server's close frame can race to this point; only the first of them
    // reports CLOSING.
    ReadyState expected = OPEN;
    if (readyState.compare_exchange_strong(expected, CLOSING))
        setState(CLOSING);
}

void WebSocket::Impl::wake()
{
    std::lock_guard<std::mutex> lock(connectionMutex);
    if (wakePipe[1] >= 0) {
        const char mark = '*';
        [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &mark, 1);
    }
}

void WebSocket::Impl::run()
{
    setState(CONNECTING);
    {
        std::lock_guard<std::mutex> lock(connectionMutex);
        if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
            wakePipe[0] = wakePipe[1] = -1;
    }
    // A destruction that came before the pipe existed could not wake us; it set the flag.
    int attemptsLeft = 0;
    do {
        redirect = false;
        if (!stop && openConnection() && handshake())
            receive();
        attemptsLeft = redirectsLeft--;
    } while (redirect && attemptsLeft > 0 && !stop);
    teardown();
}

bool WebSocket::Impl::openConnection()
{
    const auto parsed = websocket::WebSocketUrl::parse(url);
    if (!parsed) {
        lastError = 1;
        std::lock_guard<std::mutex> lock(connectionMutex);
        errorText = "URL using bad/illegal format or missing URL: " + url;
        return false;
    }
    std::string error;
    std::unique_lock<std::mutex> lock(connectionMutex);
    const int wakeFd = wakePipe[0];
    lock.unlock();
    // The transport is only touched by this thread until the upgrade has succeeded.
    const bool ok = transport.open(parsed->host, parsed->port, parsed->secure(), proxy, caBundle, connectTimeout,
                                   wakeFd, error);
    lock.lock();
    // A connection that succeeded leaves no error text behind.
    errorText = ok ? std::string() : error;
    if (!ok) {
        lastError = 1;
        return false;
    }
    return true;
}

bool WebSocket::Impl::handshake()
{
    const auto parsed = websocket::WebSocketUrl::parse(url);
    key = websocket::makeSecWebSocketKey();
    const std::string cookies = cookieProvider ? cookieProvider(url) : std::string();
    const std::string request = websocket::buildUpgradeRequest(*parsed, key, cookies, compressionLevel != 0);
    if (!rawSend(request.data(), request.size())) {
        lastError = 1;
        return false;
    }
    return true;
}

void WebSocket::Impl::takeRedirect(const std::string& location)
{
    const auto current = websocket::WebSocketUrl::parse(url);
    const auto next = websocket::WebSocketUrl::parse(location);
    // Never from an encrypted connection to a plain one.
    if (current && current->secure() && next && !next->secure()) {
        GetLogger()->error("WebSocket: refusing redirect from {} to {}", url, location);
        return;
    }
    url = location;
    redirect = true;
}

void WebSocket::Impl::teardown()
{
    std::thread sender;
    {
        std::lock_guard<std::mutex> lock(sendMutex);
        sendingClosed = true;
        sender = std::move(senderThread);
    }
    if (sender.joinable()) {
        sendQueue.push(SendDataType{});
        joinThread(sender);
    }
    sendQueue.clear();
    if (const std::int32_t code = endError.exchange(0); code != 0)
        lastError = code;
    {
        // Under the send lock: a sender still compressing keeps its stream until it is done.
        std::lock_guard<std::mutex> lock(sendMutex);
        deflater.reset();
    }
    receiver.reset();
    {
        std::lock_guard<std::mutex> lock(connectionMutex);
        transport.close();
        for (int& end : wakePipe) {
            if (end >= 0)
                ::close(end);
            end = -1;
        }
        stop = false;
    }
    if (const std::int32_t code = lastError; code != 0)
        GetLogger()->error("WebSocket closing error code: {}", code);
    // Last, so an owner may call connect again from inside this callback.
    setState(CLOSED);
}

bool WebSocket::Impl::rawSend(const char* data, std::size_t length)
{
    lastError = 3;
    std::lock_guard<std::mutex> writeLock(writeMutex);
    std::size_t done = 0;
    while (done < length) {
        std::size_t sent = 0;
        websocket::WebSocketTransport::Io io;
        short events = 0;
        int fd = -1;
        int wakeFd = -1;
        {
            std::lock_guard<std::mutex> lock(connectionMutex);
            io = transport.send(data + done, length - done, sent);
            events = transport.pendingEvents();
            fd = transport.descriptor();
            wakeFd = wakePipe[0];
        }
        if (io == websocket::WebSocketTransport::Io::Done) {
            done += sent;
            continue;
        }
        if (io != websocket::WebSocketTransport::Io::Again || stop)
            return false;
        const int ready = websocket::waitOnSocket(fd, wakeFd, events, ioTimeout);
        if (ready < 0)
            GetLogger()->error("WebSocket: poll failed: {}", std::strerror(errno));
        if (ready <= 0 || stop)
            return false;
    }
    if (countTraffic)
        GlobalStats().bytesSent += length;
    lastError = 0;
    return true;
}

namespace {

std::mutex& defaultCookieMutex()
{
    static std::mutex mutex;
    return mutex;
}

WebSocket::CookieProvider& defaultCookieProvider()
{
    static WebSocket::CookieProvider provider;
    return provider;
}

std::mutex g_defaultCaBundleMutex;
std::string g_defaultCaBundle;

} // namespace

void WebSocket::SetDefaultCookieProvider(CookieProvider provider)
{
    std::lock_guard<std::mutex> lock(defaultCookieMutex());
    defaultCookieProvider() = std::move(provider);
}

void WebSocket::setDefaultCaBundle(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_defaultCaBundleMutex);
    g_defaultCaBundle = path;
}

std::string WebSocket::defaultCaBundle()
{
    std::lock_guard<std::mutex> lock(g_defaultCaBundleMutex);
    return g_defaultCaBundle.empty() ? std::string(websocket::WebSocketTransport::kSystemCaBundle) : g_defaultCaBundle;
}

WebSocket::WebSocket() : d(std::make_shared<Impl>())
{
    d->caBundle = defaultCaBundle();
    std::lock_guard<std::mutex> lock(defaultCookieMutex());
    d->cookieProvider = defaultCookieProvider();
}

WebSocket::~WebSocket()
{
    GetLogger()->debug("Destroying socket");
    // The close frame goes out before the thread is told to stop: once woken, the thread
    // may shut the connection before a later send could reach the server.
    if (d->sendData(8, nullptr, 0))
        d->enterClosing();
    d->stop = true;
    d->wake();
    if (d->connectionThread.joinable()) {
        if (d->connectionThread.get_id() == std::this_thread::get_id()) {
            // Destroyed from one of its own callbacks: the thread keeps the state alive and
            // finishes without calling back.
            d->detached = true;
            d->connectionThread.detach();
        } else {
            joinThread(d->connectionThread);
        }
    }
}

bool WebSocket::connect(const std::string& address)
{
    if (d->readyState != CLOSED || address.empty())
        return false;
    if (d->connectionThread.joinable()) {
        if (d->connectionThread.get_id() == std::this_thread::get_id())
            d->connectionThread.detach(); // reconnecting from the CLOSED callback: it is ending
        else
            joinThread(d->connectionThread);
    }
    {
        std::lock_guard<std::mutex> lock(d->connectionMutex);
        d->errorText.clear();
    }
    d->lastError = 0;
    d->endError = 0;
    d->url = address;
    d->redirectsLeft = 10;
    d->stop = false;
    d->receiver.reset();
    {
        std::lock_guard<std::mutex> lock(d->sendMutex);
        d->sendingClosed = false;
        d->deflate = {};
    }
    // Reported by the thread; set here so a second connect is refused at once.
    d->readyState = CONNECTING;
    // The thread waits until its handle is stored: its first callback may destroy this
    // socket, which then needs the handle (to detach it). After the release this call
    // touches nothing of the socket.
    std::promise<void> handleStored;
    d->connectionThread = std::thread([self = d, stored = handleStored.get_future()]() mutable {
        stored.wait();
        self->run();
    });
    handleStored.set_value();
    return true;
}

bool WebSocket::close()
{
    if (!d->sendData(8, nullptr, 0))
        return false;
    d->enterClosing();
    return true;
}

bool WebSocket::sendText(const std::string& text)
{
    return d->sendData(1, text.data(), text.size());
}

bool WebSocket::sendText(const char* text, std::size_t length)
{
    if (!text)
        return true;
    return d->sendData(1, text, length == 0 ? std::strlen(text) : length);
}

bool WebSocket::sendBinary(const F2::io::ByteArrayImpl<char>& data)
{
    return d->sendData(2, data.data(), data.size());
}

bool WebSocket::sendBinary(const char* data, std::size_t length)
{
    return d->sendData(2, data, length);
}

void WebSocket::setAsyncMode(bool async) { d->asyncMode = async; }
void WebSocket::setUTF8Validation(bool validate) { d->utf8Validation = validate; }
void WebSocket::setProxy(const std::string& proxy) { d->proxy = proxy; }
void WebSocket::setCookieProvider(CookieProvider provider) { d->cookieProvider = std::move(provider); }
void WebSocket::setCompression(bool enabled, CompressionLevel level) { d->compressionLevel = enabled ? level : 0; }
void WebSocket::setGlobalStatsLoggingEnabled(bool enabled) { d->countTraffic = enabled; }
void WebSocket::setCaBundle(const std::string& path) { d->caBundle = path; }
void WebSocket::setMaxMessageSize(std::uint64_t bytes) { d->receiver.setMaxMessageSize(bytes); }
void WebSocket::setIoTimeout(std::chrono::milliseconds timeout) { d->ioTimeout = timeout; }
void WebSocket::setConnectTimeout(std::chrono::milliseconds timeout) { d->connectTimeout = timeout; }
void WebSocket::setChangeReadyStateHandler(ReadyStateHandler handler) { d->readyStateHandler = std::move(handler); }
void WebSocket::setReceiveHandler(ReceiveHandler handler) { d->receiveHandler = std::move(handler); }

void WebSocket::setLastSentHandler(LastSentHandler handler)
{
    std::lock_guard<std::mutex> lock(d->sendMutex);
    d->lastSentHandler = std::move(handler);
}

std::size_t WebSocket::getReceivedDataSize() const { return d->receivedDataSize; }
WebSocket::ReadyState WebSocket::getReadyState() const { return d->readyState; }
std::int32_t WebSocket::getLastError() const { return d->lastError; }

std::string WebSocket::getErrorText() const
{
    std::lock_guard<std::mutex> lock(d->connectionMutex);
    return d->errorText;
}

WebSocket::GlobalStatsRecord& WebSocket::GetGlobalStats()
{
    return GlobalStats();
}

void WebSocket::ResetGlobalStats()
{
    GlobalStats().bytesReceived = 0;
    GlobalStats().bytesSent = 0;
    GlobalStats().disconnects = 0;
    GlobalStats().connects = 0;
}

void WebSocket::ResetGlobalTrafficStats()
{
    GlobalStats().bytesReceived = 0;
    GlobalStats().bytesSent = 0;
}

namespace websocket {
// Used by the frame layer's receive loop.
void addReceivedTraffic(std::uint64_t bytes)
{
    GlobalStats().bytesReceived += bytes;
}
} // namespace websocket

} // namespace F2
