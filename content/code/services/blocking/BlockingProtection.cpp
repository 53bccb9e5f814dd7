#include "services/blocking/BlockingProtection.h"

#include "controllers/configuration/ZrAppConfig.h"
#include "f2/core/http/curl/CurlEnvironment.h"

std::string BlockingProtection::normalizeURL(const std::string& path)
{
    std::string url = path;
    if (url.rfind("/storage/public", 0) == 0)
        url = ZrAppConfig::getEndpoint("[resources_endpoint]") + url;
    return F2::core::http::curl::environment::resolveURL(url);
}
