#pragma once

#include <memory>
#include <string>

#include "f2/media/IMediaStream.h"

namespace F2::media::streams {

class MediaStreamFactory {
public:
    // "http://" and "https://" sources give a download stream, anything else a local file stream;
    // null when no stream could be made.
    static std::unique_ptr<IMediaStream> CreateMediaStream(const std::string& source);

    // The source as it may be logged: a URL without its query and fragment (they may carry
    // tokens); a local path unchanged.
    static std::string LoggableSource(const std::string& source);
};

} // namespace F2::media::streams
