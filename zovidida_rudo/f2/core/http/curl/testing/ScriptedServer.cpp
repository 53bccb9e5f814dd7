#include "f2/core/http/curl/testing/ScriptedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

namespace F2::core::http::curl::testing {

namespace {

bool iequals(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

int listenOn(int backlog, int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, backlog) != 0)
        throw std::runtime_error("cannot listen");
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Reads bytes into buffer until it holds `needle` or the peer is gone.
bool readUntil(int fd, std::string& buffer, const std::string& needle, size_t from = 0)
{
    while (buffer.find(needle, from) == std::string::npos) {
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

bool readAtLeast(int fd, std::string& buffer, size_t size)
{
    while (buffer.size() < size) {
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

} // namespace

std::string ReceivedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (iequals(key, name))
            return value;
    }
    return {};
}

bool ReceivedRequest::hasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& entry) { return iequals(entry.first, name); });
}

Action Action::response(int status, const std::string& body,
                        const std::vector<std::pair<std::string, std::string>>& headers)
{
    Action action;
    action.bytes = fmt::format("HTTP/1.1 {} Scripted\r\n", status);
    bool hasLength = false;
    for (const auto& [name, value] : headers) {
        action.bytes += fmt::format("{}: {}\r\n", name, value);
        hasLength = hasLength || iequals(name, "Content-Length") || iequals(name, "Transfer-Encoding");
    }
    if (!hasLength)
        action.bytes += fmt::format("Content-Length: {}\r\n", body.size());
    action.bytes += "\r\n" + body;
    return action;
}

Action Action::hangUp()
{
    Action action;
    action.closeWithoutAnswer = true;
    return action;
}

ScriptedServer::ScriptedServer(Script script) : m_script(std::move(script))
{
    m_listener = listenOn(16, m_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

ScriptedServer::~ScriptedServer()
{
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    m_acceptThread.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& worker : m_workers)
        worker.join();
}

std::string ScriptedServer::url(const std::string& path) const
{
    return fmt::format("http://127.0.0.1:{}{}", m_port, path);
}

std::vector<ReceivedRequest> ScriptedServer::requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void ScriptedServer::acceptLoop()
{
    while (!m_stopping) {
        pollfd entry{m_listener, POLLIN, 0};
        if (::poll(&entry, 1, 50) <= 0)
            continue;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        const int connection = m_connections++;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openFds.push_back(fd);
        m_workers.emplace_back([this, fd, connection] { serve(fd, connection); });
    }
}

void ScriptedServer::serve(int fd, int connection)
{
    std::string buffer;
    for (int index = 0; !m_stopping; ++index) {
        if (!readUntil(fd, buffer, "\r\n\r\n"))
            break;
        const size_t headerEnd = buffer.find("\r\n\r\n");
        const std::string head = buffer.substr(0, headerEnd);
        buffer.erase(0, headerEnd + 4);

        ReceivedRequest request;
        request.connection = connection;
        request.indexOnConnection = index;
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t firstSpace = requestLine.find(' ');
        const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = requestLine.substr(0, firstSpace);
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        if (iequals(request.header("Transfer-Encoding"), "chunked")) {
            request.chunked = true;
            for (;;) {
                if (!readUntil(fd, buffer, "\r\n"))
                    return;
                const size_t end = buffer.find("\r\n");
                const size_t size = std::strtoul(buffer.substr(0, end).c_str(), nullptr, 16);
                buffer.erase(0, end + 2);
                if (!readAtLeast(fd, buffer, size + 2))
                    return;
                request.body += buffer.substr(0, size);
                buffer.erase(0, size + 2);
                if (size == 0)
                    break;
            }
        } else if (request.hasHeader("Content-Length")) {
            const size_t size = std::strtoul(request.header("Content-Length").c_str(), nullptr, 10);
            if (!readAtLeast(fd, buffer, size))
                break;
            request.body = buffer.substr(0, size);
            buffer.erase(0, size);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        const Action action = m_script(request);
        if (action.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(action.delayMs));
        if (action.closeWithoutAnswer)
            break;
        writeAll(fd, action.bytes);
        if (action.closeAfter)
            break;
    }
    ::shutdown(fd, SHUT_RDWR);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
    ::close(fd);
}

BlackHoleListener::BlackHoleListener()
{
    m_listener = listenOn(0, m_port);
    // Fill the accept queue; later connection attempts get no answer to their SYN.
    for (int i = 0; i < 8; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        m_fillers.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

BlackHoleListener::~BlackHoleListener()
{
    for (int fd : m_fillers)
        ::close(fd);
    ::close(m_listener);
}

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/curl-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern + "/";
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace F2::core::http::curl::testing
