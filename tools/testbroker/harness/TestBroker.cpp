#include "TestBroker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sstream>

#include <gtest/gtest.h>
#include <httplib.h>

namespace kestrel::testbroker {
namespace {

constexpr std::size_t kStderrKeep = 64 * 1024;

bool spawnAndWait(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char path[] = "PATH=/usr/bin:/bin";
    char lang[] = "LANG=C.UTF-8";
    char* envp[] = {path, lang, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads one line from fd within the deadline; false on time-out or end of file.
bool readLine(int fd, std::chrono::steady_clock::time_point deadline, std::string& line)
{
    line.clear();
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int rc = poll(&p, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return false;
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        line.push_back(c);
    }
}

std::atomic<int> g_sequence{0};

} // namespace

std::string TestBroker::certificateDir()
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string dir = TESTBROKER_CERT_DIR;
    if (!spawnAndWait({"/bin/bash", TESTBROKER_MKCERTS, dir}))
        return {};
    return dir;
}

std::unique_ptr<TestBroker> TestBroker::start(const Options& options)
{
    std::unique_ptr<TestBroker> broker(new TestBroker());
    broker->m_tls = options.tls;
    std::string certDir;
    if (options.tls) {
        certDir = certificateDir();
        if (certDir.empty()) {
            ADD_FAILURE() << "mkcerts.sh could not make the test certificates";
            return nullptr;
        }
    }
    mkdir(TESTBROKER_TRACE_DIR, 0700);
    broker->m_tracePath = std::string(TESTBROKER_TRACE_DIR) + "/broker-" + std::to_string(getpid()) + "-" +
                          std::to_string(g_sequence++) + ".jsonl";

    std::vector<std::string> args = {TESTBROKER_PYTHON, "-I", "-B",
                                     options.entry.empty() ? std::string(TESTBROKER_ENTRY) : options.entry,
                                     "--scenario", options.scenario, "--port", "0", "--control-port", "0",
                                     "--trace", broker->m_tracePath,
                                     "--max-seconds", std::to_string(options.maxSeconds.count())};
    if (options.seed)
        args.insert(args.end(), {"--seed", std::to_string(*options.seed)});
    if (options.tls)
        args.insert(args.end(), {"--tls", certDir, "--cert", options.certificate});

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make pipes for the broker: " << std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    char path[] = "PATH=/usr/bin:/bin";
    char lang[] = "LANG=C.UTF-8";
    char* envp[] = {path, lang, nullptr};
    const int rc = posix_spawn(&broker->m_pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    broker->m_stdin = in[1];
    broker->m_stdout = out[0];
    broker->m_stderr = err[0];
    if (rc != 0) {
        broker->m_pid = -1;
        ADD_FAILURE() << "cannot start " << TESTBROKER_PYTHON << ": " << std::strerror(rc);
        return nullptr;
    }

    TestBroker* self = broker.get();
    broker->m_stderrReader = std::thread([self] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(self->m_stderr, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            std::lock_guard<std::mutex> lock(self->m_stderrMutex);
            self->m_stderrText.append(buffer, static_cast<std::size_t>(n));
            if (self->m_stderrText.size() > kStderrKeep)
                self->m_stderrText.erase(0, self->m_stderrText.size() - kStderrKeep);
        }
    });

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + options.readyTimeout;
    if (!readLine(broker->m_stdout, deadline, line) ||
        std::sscanf(line.c_str(), "READY port=%d control=%d", &broker->m_port, &broker->m_controlPort) != 2) {
        broker->stop();
        ADD_FAILURE() << "the test broker was not ready within " << options.readyTimeout.count()
                      << " ms; its standard error:\n"
                      << broker->stderrText();
        return nullptr;
    }
    return broker;
}

TestBroker::~TestBroker() { stop(); }

void TestBroker::stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done == 0) {
            kill(m_pid, SIGKILL);
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        m_pid = -1;
    }
    for (int* fd : {&m_stdin, &m_stdout}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    if (m_stderrReader.joinable())
        m_stderrReader.join();
    if (m_stderr >= 0)
        close(m_stderr);
    m_stderr = -1;
}

std::string TestBroker::httpBase() const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

std::string TestBroker::wsUrl() const
{
    return std::string(m_tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(m_port) + "/echo/websocket";
}

std::string TestBroker::caFile() const { return m_tls ? std::string(TESTBROKER_CERT_DIR) + "/ca.crt" : std::string(); }

std::string TestBroker::stderrText() const
{
    std::lock_guard<std::mutex> lock(m_stderrMutex);
    return m_stderrText;
}

std::pair<int, std::string> TestBroker::control(const std::string& method, const std::string& path,
                                                const std::string& body)
{
    httplib::Client client("127.0.0.1", m_controlPort);
    client.set_read_timeout(30, 0);
    httplib::Result result = method == "POST" ? client.Post(path.c_str(), body, "application/json")
                                              : client.Get(path.c_str());
    if (!result)
        return {0, {}};
    return {result->status, result->body};
}

std::string TestBroker::inject(const std::string& actionJson) { return control("POST", "/inject", actionJson).second; }

std::string TestBroker::trace(long since) { return control("GET", "/trace?since=" + std::to_string(since)).second; }

std::optional<std::string> TestBroker::waitFor(const std::string& name, std::chrono::milliseconds timeout, long after)
{
    const auto [status, body] = control("GET", "/wait?name=" + httplib::detail::encode_query_param(name) + "&after=" +
                                                   std::to_string(after) + "&timeout_ms=" +
                                                   std::to_string(timeout.count()));
    if (status != 200)
        return std::nullopt;
    return body;
}

std::string TestBroker::quotes(int activeId, std::int64_t fromMs, std::int64_t toMs)
{
    return control("GET", "/quotes?active_id=" + std::to_string(activeId) + "&from=" + std::to_string(fromMs) +
                              "&to=" + std::to_string(toMs))
        .second;
}

} // namespace kestrel::testbroker
