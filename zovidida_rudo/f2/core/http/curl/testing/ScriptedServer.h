#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace F2::core::http::curl::testing {

struct ReceivedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool chunked = false;
    int connection = 0;        // index of the accepted connection, from 0
    int indexOnConnection = 0; // index of the request on its connection, from 0

    // First header of that name (any case), or empty.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

// What the server does with one request.
struct Action {
    std::string bytes;          // written as they are
    int delayMs = 0;            // before writing
    bool closeAfter = false;    // close the connection after writing
    bool closeWithoutAnswer = false;

    static Action response(int status, const std::string& body,
                           const std::vector<std::pair<std::string, std::string>>& headers = {});
    static Action hangUp();
};

// An HTTP/1.1 server on 127.0.0.1 that answers from a script. Requests are read with
// Content-Length or chunked bodies; connections are kept alive unless the script closes them.
class ScriptedServer {
public:
    using Script = std::function<Action(const ReceivedRequest&)>;

    explicit ScriptedServer(Script script);
    ~ScriptedServer();

    int port() const { return m_port; }
    std::string url(const std::string& path) const;
    std::vector<ReceivedRequest> requests();
    int connectionCount() const { return m_connections; }

private:
    void acceptLoop();
    void serve(int fd, int connection);

    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    std::vector<int> m_openFds;
    std::vector<ReceivedRequest> m_requests;
};

// A port with a listener whose backlog is full: connecting to it hangs.
class BlackHoleListener {
public:
    BlackHoleListener();
    ~BlackHoleListener();
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

// A fresh temporary folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace F2::core::http::curl::testing
