#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "f2/core/http/CookieJar.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/curl/CurlRequestManager.h"
#include "f2/media/streams/HTTPMediaStream.h"

using F2::core::http::CookieJar;
using F2::core::http::curl::CurlRequestManager;
using F2::core::http::HTTPCache;
using F2::core::http::URL;
using F2::media::streams::HTTPMediaStream;

namespace {

// A loopback server for one resource; httplib answers ranges of it with 206.
class RangeServer {
public:
    explicit RangeServer(std::string content) : m_content(std::move(content))
    {
        m_server.Get("/clip.webm", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits;
            if (request.has_header("Range"))
                ++rangedHits;
            response.set_header("Accept-Ranges", "bytes");
            response.set_header("Cache-Control", "max-age=3600");
            response.set_content(m_content, "video/webm");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RangeServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/clip.webm?session=abc"; }

    std::atomic<int> hits{0};
    std::atomic<int> rangedHits{0};

private:
    std::string m_content;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace

TEST(HTTPMediaStreamLoopbackTest, DownloadsJumpsAndServesFromCache)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "media-loop-XXXXXX").string();
    const std::string root = std::string(mkdtemp(pattern.data())) + "/";
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{root};
    std::string content(300'000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 13 % 251);
    {
        RangeServer server(content);
        HTTPCache cache(root);
        CookieJar jar;
        CurlRequestManager manager(&jar, &cache, {}, 2);
        {
            HTTPMediaStream stream(URL(server.url()), &manager);
            std::string tail(1000, '\0');
            std::string all(content.size(), '\0');
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Ask for the end first (a jump), then wait for the whole file.
            while (stream.read(299'000, 1000, reinterpret_cast<std::uint8_t*>(tail.data())) < 1000 &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            EXPECT_EQ(tail, content.substr(299'000));
            while (stream.hasMoreData() && std::chrono::steady_clock::now() < deadline) {
                stream.read(0, content.size(), nullptr);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            EXPECT_FALSE(stream.hasMoreData());
            EXPECT_EQ(stream.read(0, content.size(), reinterpret_cast<std::uint8_t*>(all.data())), content.size());
            EXPECT_TRUE(all == content);
            EXPECT_GE(server.rangedHits.load(), 2);
        }
        const int hits = server.hits.load();
        HTTPMediaStream cached(URL(server.url()), &manager);
        EXPECT_FALSE(cached.hasMoreData());
        EXPECT_EQ(cached.getAvailableSize(), content.size());
        EXPECT_EQ(server.hits.load(), hits);
    }
}
