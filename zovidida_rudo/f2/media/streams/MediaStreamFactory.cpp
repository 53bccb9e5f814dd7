#include "f2/media/streams/MediaStreamFactory.h"

#include "f2/media/streams/FileMediaStream.h"
#include "f2/media/streams/HTTPMediaStream.h"
#include "mv/io/File.h"
#include "mv/utils/log/Logger.h"

namespace F2::media::streams {

std::string MediaStreamFactory::LoggableSource(const std::string& source)
{
    if (source.find("://") == std::string::npos)
        return source;
    return source.substr(0, source.find_first_of("?#"));
}

std::unique_ptr<IMediaStream> MediaStreamFactory::CreateMediaStream(const std::string& source)
{
    if (source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0)
        return std::make_unique<HTTPMediaStream>(core::http::URL(source));
    if (!io::File::isExists(source))
        return nullptr;
    auto device = std::make_unique<io::FileDevice>();
    if (!device->open(source, io::IODevice::Read)) {
        F2::GetLogger()->error("Failed to create IO device for the file '{}'", LoggableSource(source));
        return nullptr;
    }
    return std::make_unique<FileMediaStream>(std::move(device));
}

} // namespace F2::media::streams
