#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "controllers/ApplicationZr.h"
#include "controllers/configuration/ZrAppConfig.h"
#include "f2/core/UpdateSystem.h"
#include "f2/core/testing/FakeAppCore.h"
#include "mv/io/network/LocalSocket.h"
#include "mv/io/network/LocalSocketServer.h"
#include "mv/utils/Timer.h"
#include "updater/update-service/updater/server/MessageClient.h"
#include "utils/updater/UpdateNotifier.h"

namespace updatertest {

// The frame timers' clock, moved by the tests; it only ever goes forward.
inline std::atomic<std::int64_t> g_nowUs{1'000'000'000};
inline std::int64_t fakeNow()
{
    return g_nowUs.load();
}
inline void advance(std::chrono::milliseconds by)
{
    g_nowUs += by.count() * 1000;
}

// A fresh folder, removed with its content.
class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrel-updater-XXXXXX";
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The update service's side of the link: listens where the client looks, records what the
// client sends and sends commands back.
class FakeService {
public:
    explicit FakeService(const std::string& path)
    {
        m_server.newConnectionHandler = [this](std::shared_ptr<F2::io::LocalSocket> socket) {
            auto client = std::make_shared<MessageClient>(socket);
            client->messageHandler = [this](const Message& message) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(message);
                m_changed.notify_all();
            };
            std::lock_guard<std::mutex> lock(m_mutex);
            m_clients.push_back(client);
            m_changed.notify_all();
        };
        listening = m_server.listen(path, 4);
    }
    ~FakeService()
    {
        m_server.close();
        std::vector<std::shared_ptr<MessageClient>> clients;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            clients.swap(m_clients);
        }
        for (auto& client : clients)
            client->socket()->close();
    }

    // Sends to the newest connection.
    bool send(const Message& message)
    {
        std::shared_ptr<MessageClient> client;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return !m_clients.empty(); });
            if (m_clients.empty())
                return false;
            client = m_clients.back();
        }
        return client->sendMessage(message);
    }

    void closeConnections()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& client : m_clients)
            client->socket()->close();
    }

    // The next message of that type, waiting up to the timeout; the empty message if none.
    Message waitFor(const std::string& type, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Message found;
        m_changed.wait_for(lock, timeout, [&] {
            for (auto it = m_received.begin(); it != m_received.end(); ++it) {
                if (it->type() == type) {
                    found = *it;
                    m_received.erase(it);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    std::size_t connectionCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_clients.size();
    }

    bool listening = false;

private:
    F2::io::LocalSocketServer m_server;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<MessageClient>> m_clients;
    std::deque<Message> m_received;
};

// A private runtime folder for the socket, a client bundle with a version, a platform core
// and an application, and the frame timers on a clock the test moves.
class UpdateLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.path().empty());
        runtime = root / "run";
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

        bundle = root / "Kestrel.app";
        macos = bundle + "/Contents/MacOS";
        std::filesystem::create_directories(macos);
        writeInfo("4.12.3 (77)");
        std::ofstream(macos + "/Kestrel") << "binary";
        UpdateNotifier::setExecutablePath(macos + "/Kestrel");

        ZrAppConfig::updatesUrl = "https://updates.example.test/desktop/feed";
        ZrAppConfig::gatewayApiHostHame = "https://gateway.example.test";
        ZrAppConfig::analyticsHostName = "https://analytics.example.test";
        ZrAppConfig::versionToUpdate.clear();
        ZrAppConfig::setProxyServerSettings("");

        F2::Timer::setClock(fakeNow);
        application.setMainController(std::make_shared<F2::CMain>());
        core.setApplication(&application);
        frameThread = std::this_thread::get_id();
    }

    void TearDown() override
    {
        core.setApplication(nullptr);
        F2::Timer::setClock(nullptr);
        // Single shots the link armed and no frame ran: freed here, not leaked.
        F2::Timer::discardPending();
        UpdateNotifier::setExecutablePath("");
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    void writeInfo(const std::string& version)
    {
        std::ofstream(bundle + "/Contents/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
               "<key>CFBundleExecutable</key><string>Kestrel</string>\n"
               "<key>CFBundleShortVersionString</key><string>"
            << version << "</string>\n</dict></plist>\n";
    }

    // The update task: a script that notes each start, then runs for a while.
    void writeTask(const std::string& body)
    {
        const auto path = macos + "/KestrelUpdateTask";
        std::ofstream(path) << "#!/bin/sh\necho started >> \"$(dirname \"$0\")/task-starts\"\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
    }
    int taskStarts() const
    {
        std::ifstream in(macos + "/task-starts");
        int count = 0;
        for (std::string line; std::getline(in, line);)
            ++count;
        return count;
    }

    // One frame: the first timer pass, then the frame end.
    void frame()
    {
        F2::Timer::processTimers(F2::Timer::StartFrame);
        core.runFrameEnd();
    }
    // Runs frames until done() holds or the time is up.
    bool frameUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            frame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::string socketPath() const { return F2::UpdateSystem::socketPath(); }

    TempFolder root;
    std::string runtime;
    std::string bundle;
    std::string macos;
    F2::testing::FakeAppCore core;
    F2::ApplicationZr application;
    std::thread::id frameThread;
};

} // namespace updatertest
