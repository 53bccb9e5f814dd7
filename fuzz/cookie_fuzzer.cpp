// Set-Cookie parsing over any header: never a cookie for a host the URL may not set, and a
// parsed cookie stored in a jar is only ever sent back to matching hosts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "f2/core/http/CookieJar.h"
#include "mv/utils/log/Logger.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    F2::SetLogLevel(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto buffer = std::make_unique<char[]>(size);
    std::memcpy(buffer.get(), data, size);
    const std::string header(buffer.get(), size);

    using namespace F2::core::http;
    const URL url(size % 2 ? "https://api.example.com/v1/x" : "http://api.example.com/v1/x");
    auto cookie = Cookie::Parse(url, header);
    if (!cookie)
        return 0;
    const std::string& domain = cookie->getDomain();
    check(domain == "api.example.com" || domain == ".api.example.com" || domain == ".example.com");
    check(!cookie->isHTTPSOnly() || url.getScheme() == "https");

    CookieJar jar;
    jar.setCookie(*cookie);
    for (const char* other : {"https://example.org/v1/x", "https://com/", "https://evilexample.com/v1/x"})
        check(jar.cookiesForURL(URL(other)).empty());
    for (const Cookie& sent : jar.cookiesForURL(URL("https://a.api.example.com/v1/x")))
        check(endsWith("a.api.example.com", sent.getDomain()));
    return 0;
}
