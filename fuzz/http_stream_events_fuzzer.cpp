// Drives an HTTP media stream with a scripted server: each input byte picks the next event
// (answers, body data with a Content-Range, failures, reads, destruction). The stream must never
// hold more bytes than the resource and never read outside its data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "f2/media/streams/HTTPMediaStream.h"
#include "f2/core/http/curl/testing/FakeRequestManager.h"

using F2::core::http::IResponse;
using F2::core::http::URL;
using F2::media::streams::HTTPMediaStream;
using F2::core::http::curl::testing::FakeRequestManager;

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool empty() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint32_t number() { return static_cast<std::uint32_t>(byte()) << 8 | byte(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool configured = [] {
        HTTPMediaStream::SetRetryPolicy(std::chrono::milliseconds(0), 3);
        HTTPMediaStream::SetMaxSize(1 << 20);
        return true;
    }();
    (void)configured;

    Input in{data, size};
    FakeRequestManager manager; // no disk cache: the download goes to memory
    auto stream = std::make_unique<HTTPMediaStream>(URL("http://127.0.0.1/clip.webm?k=v"), &manager);
    std::uint64_t length = 0;
    for (int steps = 0; steps < 200 && !in.empty(); ++steps) {
        auto response = manager.last();
        switch (in.byte() % 7) {
        case 0: // answer the latest request's headers
            if (response) {
                length = in.number();
                std::vector<std::pair<std::string, std::string>> headers{{"Content-Length", std::to_string(length)}};
                if (in.byte() & 1)
                    headers.emplace_back("Accept-Ranges", "bytes");
                const std::uint32_t first = in.number();
                headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(first + in.number()) + "/" +
                                                          std::to_string(in.byte() & 1 ? length : in.number()));
                response->setStatus(in.byte() & 1 ? 206 : 200, headers);
            }
            break;
        case 1:
            if (response)
                response->deliver(std::string(in.number() % 5000, static_cast<char>(in.byte())));
            break;
        case 2:
            if (response)
                response->finish(static_cast<IResponse::NetworkError>(in.byte() % 14), "scripted");
            break;
        case 3:
            if (response)
                response->finish();
            break;
        case 4: {
            std::string buffer(in.number() % 4096, '\0');
            const std::uint64_t offset = in.number() * static_cast<std::uint64_t>(in.byte() % 4 + 1);
            const std::uint64_t got = stream->read(offset, buffer.size(), reinterpret_cast<std::uint8_t*>(buffer.data()));
            if (got > buffer.size())
                std::abort();
            break;
        }
        case 5:
            stream->canSeekToPosition(in.number());
            break;
        case 6:
            if (in.byte() % 8 == 0)
                stream = std::make_unique<HTTPMediaStream>(URL("http://127.0.0.1/clip.webm"), &manager);
            break;
        }
        if (stream->getAvailableSize() > (1u << 20) + 0u)
            std::abort();
        for (const auto& chunk : stream->getChunks())
            if (chunk.size > stream->getExpectedSize())
                std::abort();
    }
    return 0;
}
