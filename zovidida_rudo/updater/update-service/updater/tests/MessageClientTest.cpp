#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mv/io/network/LocalSocket.h"
#include "mv/io/network/LocalSocketServer.h"
#include "updater/update-service/updater/UpdateServiceSocket.h"
#include "updater/update-service/updater/server/MessageClient.h"

namespace {

using namespace std::chrono_literals;

template <typename Predicate>
bool waitFor(Predicate predicate, std::chrono::milliseconds limit = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A private runtime directory for the test, set as $XDG_RUNTIME_DIR while it lives.
class RuntimeDir {
public:
    RuntimeDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrel-upd-XXXXXX";
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
        if (const char* saved = std::getenv("XDG_RUNTIME_DIR"))
            m_saved = saved;
        ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
    }
    ~RuntimeDir()
    {
        if (m_saved.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", m_saved.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_saved;
};

// The service side: one MessageClient per accepted connection, answering "hello" with
// "update-not-found" and keeping everything it receives.
class Service {
public:
    explicit Service(const std::string& path)
    {
        server.newConnectionHandler = [this](std::shared_ptr<F2::io::LocalSocket> socket) {
            auto client = std::make_shared<MessageClient>(socket);
            MessageClient* raw = client.get();
            client->messageHandler = [this, raw](const Message& message) {
                {
                    std::lock_guard lock(mutex);
                    received.push_back(message);
                }
                if (message.type() == "hello")
                    raw->sendMessage(Message("update-not-found"));
            };
            std::lock_guard lock(mutex);
            clients.push_back(client);
        };
        listening = server.listen(path, 5);
    }
    ~Service()
    {
        server.close();
        for (auto& client : clients)
            client->socket()->close();
    }
    std::vector<Message> messages()
    {
        std::lock_guard lock(mutex);
        return received;
    }

    F2::io::LocalSocketServer server;
    bool listening = false;
    std::mutex mutex;
    std::vector<Message> received;
    std::vector<std::shared_ptr<MessageClient>> clients;
};

TEST(MessageClientTest, TalksToTheServiceOverItsSocket)
{
    RuntimeDir runtime;
    const std::string path = UpdateServiceSocket::path();
    ASSERT_EQ(path, runtime.path() + "/kestrel.updateservice.socket");
    Service service(path);
    ASSERT_TRUE(service.listening) << service.server.errorString();

    auto socket = std::make_shared<F2::io::LocalSocket>();
    ASSERT_TRUE(socket->connectToServer(path));
    MessageClient client(socket);
    std::mutex mutex;
    std::vector<Message> answers;
    std::atomic<int> closed{0};
    client.messageHandler = [&](const Message& message) {
        std::lock_guard lock(mutex);
        answers.push_back(message);
    };
    client.closedHandler = [&] { ++closed; };
    EXPECT_FALSE(client.isDisconnected());

    const Message hello("hello", {{"application-path", "/A"}, {"update-source", "s"}});
    ASSERT_TRUE(client.sendMessage(hello));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return answers.size() == 1;
    }));
    EXPECT_EQ(answers[0], Message("update-not-found"));

    // A large message crosses as one frame, whole.
    std::string blob(1 << 20, 'b');
    for (size_t i = 0; i < blob.size(); i += 97)
        blob[i] = static_cast<char>('a' + i % 26);
    const Message big("update-parameter", {{"blob", blob}});
    ASSERT_TRUE(client.sendMessage(big));
    ASSERT_TRUE(waitFor([&] { return service.messages().size() == 2; }));
    EXPECT_EQ(service.messages()[0], hello);
    EXPECT_TRUE(service.messages()[1] == big);

    // The service goes away: the client hears of it once.
    service.server.close();
    service.clients[0]->socket()->close();
    EXPECT_TRUE(waitFor([&] { return closed == 1; }));
    EXPECT_TRUE(client.isDisconnected());
    EXPECT_FALSE(client.sendMessage(hello));
    client.socket()->close();
    EXPECT_EQ(closed, 1);
}

TEST(MessageClientTest, WithoutAHandlerMessagesAreDropped)
{
    RuntimeDir runtime;
    const std::string path = UpdateServiceSocket::path();
    Service service(path);
    ASSERT_TRUE(service.listening);

    auto socket = std::make_shared<F2::io::LocalSocket>();
    ASSERT_TRUE(socket->connectToServer(path));
    {
        MessageClient silent(socket);
        ASSERT_TRUE(silent.sendMessage(Message("hello")));
        ASSERT_TRUE(waitFor([&] { return service.messages().size() == 1; }));
        std::this_thread::sleep_for(50ms); // the answer arrives and is dropped
        socket->close();
    }
    EXPECT_FALSE(socket->isOpen());
}

} // namespace
