#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "f2/media/streams/FileMediaStream.h"
#include "f2/media/streams/HTTPMediaStream.h"
#include "f2/media/streams/MediaStreamFactory.h"

using F2::media::streams::FileMediaStream;
using F2::media::streams::HTTPMediaStream;
using F2::media::streams::MediaStreamFactory;

namespace {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "media-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

} // namespace

TEST(FileMediaStreamTest, ReadsSizesAndSeekability)
{
    TempDir dir;
    const std::string file = dir.path + "/clip.bin";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 1000; ++i)
            out.put(static_cast<char>(i & 0xFF));
    }
    auto stream = MediaStreamFactory::CreateMediaStream(file);
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(dynamic_cast<FileMediaStream*>(stream.get()), nullptr);
    EXPECT_FALSE(stream->hasMoreData());
    EXPECT_EQ(stream->getAvailableSize(), 1000u);
    EXPECT_EQ(stream->getExpectedSize(), 1000u);
    EXPECT_FALSE(stream->canSeekToPosition(1000));
    EXPECT_TRUE(stream->canSeekToPosition(999));
    EXPECT_EQ(stream->read(1000, 10, nullptr), 0u);
    EXPECT_EQ(stream->read(990, 100, nullptr), 10u);
    std::uint8_t buffer[100] = {};
    EXPECT_EQ(stream->read(990, 100, buffer), 10u);
    EXPECT_EQ(buffer[0], 990 & 0xFF);
    EXPECT_EQ(stream->read(5000, 10, buffer), 0u);
}

TEST(FileMediaStreamTest, FactoryChoosesBySchemeExactly)
{
    HTTPMediaStream::SetDefaultRequestManager(nullptr);
    // Without a request manager an HTTP stream is made but is dead at once.
    auto http = MediaStreamFactory::CreateMediaStream("http://127.0.0.1:1/a.webm");
    ASSERT_NE(http, nullptr);
    EXPECT_NE(dynamic_cast<HTTPMediaStream*>(http.get()), nullptr);
    EXPECT_FALSE(http->hasMoreData());
    EXPECT_NE(dynamic_cast<HTTPMediaStream*>(MediaStreamFactory::CreateMediaStream("https://127.0.0.1:1/a").get()), nullptr);
    EXPECT_EQ(MediaStreamFactory::CreateMediaStream("HTTP://127.0.0.1/a.webm"), nullptr);
    EXPECT_EQ(MediaStreamFactory::CreateMediaStream("ftp://127.0.0.1/a.webm"), nullptr);
    EXPECT_EQ(MediaStreamFactory::CreateMediaStream("/nonexistent/a.webm"), nullptr);
}
