#include "automation/TrustedCaFile.h"

#include "f2/core/http/curl/CurlEnvironment.h"
#include "f2/core/websocket/WebSocket.h"
#include "mv/utils/MVConfiguration.h"
#include "mv/utils/log/Logger.h"

namespace automation {

bool applyCaFile(const std::string& path)
{
    if (path.empty())
        return false;
#ifdef KESTREL_AUTOMATION
    F2::core::http::curl::environment::setCAInfo(path);
    F2::WebSocket::setDefaultCaBundle(path);
    F2::GetLogger()->info("Trusting the certificate authorities of the configured \"ca-file\"");
    return true;
#else
    F2::GetLogger()->warn("\"ca-file\" is honoured only in test builds; ignored");
    return false;
#endif
}

bool applyCaFileSetting(const F2::MVConfiguration& configuration)
{
    std::string path;
    configuration.get("ca-file", path);
    return applyCaFile(path);
}

} // namespace automation
