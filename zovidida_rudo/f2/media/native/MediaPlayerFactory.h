#pragma once

#include <memory>
#include <string>

#include "f2/media/IMediaPlayer.h"

namespace F2::media {

// The one way to get a player for a media source. May block on the first bytes of a download, so
// it runs on a worker thread; the player is then handed to the frame thread.
class MediaPlayerFactory {
public:
    // logLevel: the logger level (0 trace ... 6 off) of the failure lines. Null on failure.
    static std::unique_ptr<IMediaPlayer> CreateMediaPlayer(const std::string& source, int logLevel);
};

} // namespace F2::media
