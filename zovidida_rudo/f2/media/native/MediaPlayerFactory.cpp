#include "f2/media/native/MediaPlayerFactory.h"

#include <algorithm>

#include "f2/media/container/ContainerFactory.h"
#include "f2/media/native/NativeMediaPlayer.h"
#include "f2/media/players/GifMediaPlayer.h"
#include "f2/media/streams/MediaStreamFactory.h"
#include "mv/utils/log/Logger.h"

namespace F2::media {
namespace {

spdlog::level::level_enum levelOf(int logLevel)
{
    return static_cast<spdlog::level::level_enum>(std::clamp(logLevel, 0, 6));
}

} // namespace

std::unique_ptr<IMediaPlayer> MediaPlayerFactory::CreateMediaPlayer(const std::string& source, int logLevel)
{
    std::unique_ptr<IMediaStream> stream = streams::MediaStreamFactory::CreateMediaStream(source);
    if (!stream) {
        F2::GetLogger()->log(levelOf(logLevel), "Failed to create stream from '{}'", streams::MediaStreamFactory::LoggableSource(source));
        return nullptr;
    }
    // The picture test comes first so a GIF plays as an animation whatever its name.
    if (container::ContainerFactory::IsGif(stream.get()))
        return std::make_unique<players::GifMediaPlayer>(std::move(stream));

    std::unique_ptr<IMediaContainer> container = container::ContainerFactory::LoadContainer(stream.get());
    if (!container) {
        F2::GetLogger()->log(levelOf(logLevel), "Failed to create media container from '{}'", streams::MediaStreamFactory::LoggableSource(source));
        return nullptr;
    }
    if (container->poll() == 0) {
        F2::GetLogger()->log(levelOf(logLevel), "Failed to poll stream from '{}'", streams::MediaStreamFactory::LoggableSource(source));
        return nullptr;
    }
    return std::make_unique<players::NativeMediaPlayer>(std::move(stream), std::move(container));
}

} // namespace F2::media
