#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "f2/core/http/HeaderList.h"
#include "f2/core/http/URL.h"
#include "mv/io/network/HttpMethod.h"

namespace F2::io {

class TcpSocket;

// A minimal HTTP/1.0 server on the loopback address for the redirect of a browser login:
// each next() serves at most one request on the calling thread and closes the connection.
// A request may take at most 64 KiB and 5 s (both adjustable); a larger or slower one is
// dropped without an answer.
class HttpListener {
public:
    class Request {
    public:
        HttpMethod method = HttpMethod::GET;
        core::http::URL url;
        core::http::HeaderList headers;
        std::string body;

        // A parameter of the query (GET) or of a form body (POST); empty when absent.
        std::string param(const std::string& name) const;
        bool hasParam(const std::string& name) const;
        // True when the request carries the "state" parameter and it equals `expected`,
        // which must not be empty; compared in constant time. A redirect whose state does
        // not match the one sent with the login request was not started by this client.
        bool stateMatches(const std::string& expected) const;

    private:
        void fillParameters() const;

        mutable std::map<std::string, std::string> m_parameters;
        mutable bool m_filled = false;
    };

    struct ResponseWriter {
        std::int32_t status = 200;
        std::string body;
        core::http::HeaderList headers;
    };

    struct Context {
        Request request;
        ResponseWriter response;
    };

    using Handler = std::function<void(Context&)>;

    static constexpr size_t DefaultMaxRequestSize = 64 * 1024;
    static constexpr int DefaultRequestTimeoutMs = 5000;

    HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;
    virtual ~HttpListener();

    void GET(const std::string& path, Handler handler);
    void HEAD(const std::string& path, Handler handler);
    void POST(const std::string& path, Handler handler);
    void PUT(const std::string& path, Handler handler);
    void DELETE(const std::string& path, Handler handler);
    void OPTIONS(const std::string& path, Handler handler);
    void PATCH(const std::string& path, Handler handler);
    void setNoRoutHandler(Handler handler);

    // Only a loopback address is accepted ("127.0.0.1"); port 0 lets the system choose.
    bool listen(const std::string& address, std::uint16_t port, int backlog);
    std::uint16_t localPort() const;
    // Serves at most one request, waiting up to `timeout` ms for a client (negative: no
    // limit). True when a request was answered or nobody came; false when accepting,
    // reading or parsing failed or the request broke a limit.
    bool next(int timeout);

    void setRequestLimits(size_t maxBytes, int timeoutMs);

    static void defaultNoRoutHandler(Context& context);
    // A fresh random value for the login request's "state" parameter.
    static std::string generateState();
    // Serves the bytes of one request without a network, as next() would after accepting;
    // returns the answer's bytes, or empty text when the request would be dropped.
    std::string serveBytes(const char* data, size_t size);
    std::string serveBytes(const std::string& requestBytes) { return serveBytes(requestBytes.data(), requestBytes.size()); }

private:
    class HttpListenerPrivate;
    void route(HttpMethod method, const std::string& path, Handler handler);
    Handler findHandler(Context& context) const;

    std::unique_ptr<HttpListenerPrivate> m_d;
};

// Writes the response of a context to a connected socket; false when the write failed.
bool writeContext(TcpSocket& socket, HttpListener::Context& context);
// The bytes writeContext sends.
std::string responseText(HttpListener::Context& context);

} // namespace F2::io
