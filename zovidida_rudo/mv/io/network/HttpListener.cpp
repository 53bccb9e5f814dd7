#include "mv/io/network/HttpListener.h"

#include <sys/random.h>

#include <chrono>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "mv/io/network/HttpParser.h"
#include "mv/io/network/TcpSocket.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2::io {

namespace {
const std::string CONNECTION_HEADER = "Connection";
const std::string CONTENT_TYPE = "Content-Type";
const std::string keepAlive = "keep-alive";
const std::string urlEncoded = "application/x-www-form-urlencoded";
constexpr size_t ReadBufferSize = 81920;
} // namespace

class HttpListener::HttpListenerPrivate {
public:
    mutable std::mutex mutex;
    std::map<HttpMethod, std::unordered_map<std::string, Handler>> routes;
    Handler noRouteHandler = &HttpListener::defaultNoRoutHandler;
    TcpSocket socket;
    size_t maxRequestBytes = DefaultMaxRequestSize;
    int requestTimeoutMs = DefaultRequestTimeoutMs;
};

void HttpListener::Request::fillParameters() const
{
    if (m_filled)
        return;
    m_filled = true;
    std::string raw;
    if (method == HttpMethod::POST && headers.getHeaderValue(CONTENT_TYPE) == urlEncoded)
        raw = body;
    else if (method == HttpMethod::GET)
        raw = url.getQuery();
    if (raw.empty())
        return;
    // Split first, decode each part after: an encoded "&" or "=" inside a value (an OAuth
    // code, a base64 state) stays part of that value.
    for (const auto& piece : MVStringUtils::split(raw, '&')) {
        if (piece.empty())
            continue;
        const auto equals = piece.find('=');
        const std::string name = MVStringUtils::urlDecode(piece.substr(0, equals));
        const std::string value =
            equals == std::string::npos ? std::string() : MVStringUtils::urlDecode(piece.substr(equals + 1));
        m_parameters[name] = value;
    }
}

std::string HttpListener::Request::param(const std::string& name) const
{
    fillParameters();
    const auto found = m_parameters.find(name);
    return found == m_parameters.end() ? std::string() : found->second;
}

bool HttpListener::Request::hasParam(const std::string& name) const
{
    fillParameters();
    return m_parameters.count(name) != 0;
}

bool HttpListener::Request::stateMatches(const std::string& expected) const
{
    if (expected.empty() || !hasParam("state"))
        return false;
    const std::string given = param("state");
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected[i] ^ (i < given.size() ? given[i] : ~expected[i]));
    return difference == 0;
}

HttpListener::HttpListener() : m_d(std::make_unique<HttpListenerPrivate>()) {}

HttpListener::~HttpListener() = default;

void HttpListener::route(HttpMethod method, const std::string& path, Handler handler)
{
    std::lock_guard lock(m_d->mutex);
    m_d->routes[method][path] = std::move(handler);
}

void HttpListener::GET(const std::string& path, Handler handler)
{
    route(HttpMethod::GET, path, std::move(handler));
}

void HttpListener::HEAD(const std::string& path, Handler handler)
{
    route(HttpMethod::HEAD, path, std::move(handler));
}

void HttpListener::POST(const std::string& path, Handler handler)
{
    route(HttpMethod::POST, path, std::move(handler));
}

void HttpListener::PUT(const std::string& path, Handler handler)
{
    route(HttpMethod::PUT, path, std::move(handler));
}

void HttpListener::DELETE(const std::string& path, Handler handler)
{
    route(HttpMethod::DELETE, path, std::move(handler));
}

void HttpListener::OPTIONS(const std::string& path, Handler handler)
{
    route(HttpMethod::OPTIONS, path, std::move(handler));
}

void HttpListener::PATCH(const std::string& path, Handler handler)
{
    route(HttpMethod::PATCH, path, std::move(handler));
}

void HttpListener::setNoRoutHandler(Handler handler)
{
    std::lock_guard lock(m_d->mutex);
    m_d->noRouteHandler = std::move(handler);
}

void HttpListener::setRequestLimits(size_t maxBytes, int timeoutMs)
{
    std::lock_guard lock(m_d->mutex);
    m_d->maxRequestBytes = maxBytes;
    m_d->requestTimeoutMs = timeoutMs;
}

bool HttpListener::listen(const std::string& address, std::uint16_t port, int backlog)
{
    // The redirect comes from a browser on this machine; nothing else may reach the port.
    if (address != "127.0.0.1") {
        F2::GetLogger()->error("HTTP listener refuses the non-loopback address '{}'", address);
        return false;
    }
    if (!m_d->socket.bind(address, port) || !m_d->socket.listen(static_cast<std::uint16_t>(backlog))) {
        m_d->socket.close();
        return false;
    }
    return true;
}

std::uint16_t HttpListener::localPort() const
{
    return m_d->socket.localPort();
}

void HttpListener::defaultNoRoutHandler(Context& context)
{
    context.response.status = 404;
    context.response.body += "404 Not Found";
}

std::string HttpListener::generateState()
{
    unsigned char bytes[16] = {};
    size_t filled = 0;
    while (filled < sizeof(bytes)) {
        const auto got = ::getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got > 0)
            filled += static_cast<size_t>(got);
        else if (errno != EINTR)
            return {};
    }
    return MVStringUtils::toHex(std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes)));
}

HttpListener::Handler HttpListener::findHandler(Context& context) const
{
    std::lock_guard lock(m_d->mutex);
    const auto table = m_d->routes.find(context.request.method);
    if (table != m_d->routes.end()) {
        const auto entry = table->second.find(context.request.url.getPath());
        if (entry != table->second.end())
            return entry->second;
    }
    return m_d->noRouteHandler;
}

namespace {
void moveInto(HttpParser& parser, HttpListener::Request& request)
{
    request.method = parser.method();
    request.url = parser.takeUrl();
    request.headers = parser.takeHeaders();
    request.body = parser.takeBody();
}
} // namespace

bool HttpListener::next(int timeout)
{
    // Without this a caller that polls next() in a loop would spin on a socket that never listened.
    if (!m_d->socket.isValid()) {
        F2::GetLogger()->error("HTTP listener is not listening");
        return false;
    }
    if (!m_d->socket.wait(timeout, true))
        return true;

    TcpSocket connection;
    if (!m_d->socket.accept(connection)) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED)
            return true; // the client left between the wake-up and the accept
        F2::GetLogger()->error("Failed to accept http client");
        return false;
    }
    F2::GetLogger()->trace("Accepted new connection");

    size_t maxBytes = 0;
    int timeoutMs = 0;
    {
        std::lock_guard lock(m_d->mutex);
        maxBytes = m_d->maxRequestBytes;
        timeoutMs = m_d->requestTimeoutMs;
    }

    Context context;
    HttpParser parser;
    std::vector<char> buffer(ReadBufferSize, '\0');
    size_t total = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!parser.isComplete()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !connection.wait(static_cast<int>(left), true)) {
            F2::GetLogger()->error("HTTP request not complete within {} ms", timeoutMs);
            return false;
        }
        // One byte past the limit is enough to know it was broken.
        const size_t room = std::min(buffer.size(), maxBytes - total + 1);
        const auto got = connection.read(buffer.data(), static_cast<std::int64_t>(room));
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            F2::GetLogger()->error("Failed to read http socket");
            return false;
        }
        if (got == 0)
            return false;
        total += static_cast<size_t>(got);
        if (total > maxBytes) {
            F2::GetLogger()->error("HTTP request larger than {} bytes dropped", maxBytes);
            return false;
        }
        if (!parser.execute(buffer.data(), static_cast<size_t>(got))) {
            F2::GetLogger()->error("Malformed HTTP request dropped");
            return false;
        }
    }
    moveInto(parser, context.request);

    const Handler handler = findHandler(context);
    if (handler)
        handler(context);
    return writeContext(connection, context);
}

std::string HttpListener::serveBytes(const char* data, size_t size)
{
    size_t maxBytes = 0;
    {
        std::lock_guard lock(m_d->mutex);
        maxBytes = m_d->maxRequestBytes;
    }
    if (size > maxBytes)
        return {};
    HttpParser parser;
    if (!parser.execute(data, size) || !parser.isComplete())
        return {};
    Context context;
    moveInto(parser, context.request);
    const Handler handler = findHandler(context);
    if (handler)
        handler(context);
    return responseText(context);
}

std::string responseText(HttpListener::Context& context)
{
    if (context.request.headers.getHeaderValue(CONNECTION_HEADER) == keepAlive)
        context.response.headers.addHeader(CONNECTION_HEADER, "close");

    // Peers of this listener are browsers that read the status code; the reason phrase is
    // always "OK".
    std::string text = "HTTP/1.0 " + std::to_string(context.response.status) + " OK\r\n";
    for (const auto& header : context.response.headers)
        text += header.name + ": " + header.value + "\r\n";
    if (!context.response.body.empty())
        text += "Content-Length: " + std::to_string(context.response.body.size()) + "\r\n";
    text += "\r\n";
    text += context.response.body;
    return text;
}

bool writeContext(TcpSocket& socket, HttpListener::Context& context)
{
    const std::string text = responseText(context);
    socket.write(text.data(), static_cast<std::int64_t>(text.size()));
    return !socket.isError();
}

} // namespace F2::io
