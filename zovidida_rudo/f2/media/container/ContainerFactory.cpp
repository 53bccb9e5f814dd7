#include "f2/media/container/ContainerFactory.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "f2/media/container/WebMContainer.h"
#include "mv/utils/log/Logger.h"

namespace F2::media::container {

namespace {

std::atomic<std::int64_t> g_signatureTimeoutMs{15000};

// Reads the first `size` bytes, waiting while the stream promises more; false when they never come.
bool readSignature(IMediaStream* stream, std::uint8_t* buffer, std::uint64_t size)
{
    if (!stream)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_signatureTimeoutMs.load());
    std::uint64_t got = 0;
    for (;;) {
        got = stream->read(0, size, buffer);
        if (got >= size)
            return true;
        if (!stream->hasMoreData())
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            F2::GetLogger()->error("Timed out waiting for the first bytes of the media");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

void ContainerFactory::SetSignatureTimeout(std::chrono::milliseconds timeout)
{
    g_signatureTimeoutMs.store(timeout.count());
}

bool ContainerFactory::ContainerIsSupported(const std::string& kind)
{
    return kind == "video/webm" || kind == "audio/webm" || kind == "webm";
}

bool ContainerFactory::ContainerIsSupported(IMediaStream* stream) { return IsWebm(stream); }

bool ContainerFactory::IsWebm(IMediaStream* stream)
{
    static constexpr std::uint8_t kEbml[4] = {0x1A, 0x45, 0xDF, 0xA3};
    std::uint8_t head[4] = {};
    return readSignature(stream, head, sizeof head) && std::memcmp(head, kEbml, sizeof head) == 0;
}

bool ContainerFactory::IsGif(IMediaStream* stream)
{
    std::uint8_t head[6] = {};
    if (!readSignature(stream, head, sizeof head))
        return false;
    return std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0;
}

std::unique_ptr<IMediaContainer> ContainerFactory::LoadContainer(IMediaStream* stream)
{
    if (!IsWebm(stream))
        return nullptr;
    return std::make_unique<WebMContainer>(stream);
}

const std::vector<std::string>& ContainerFactory::GetContainersList()
{
    static const std::vector<std::string> list{"video/webm"};
    return list;
}

} // namespace F2::media::container
