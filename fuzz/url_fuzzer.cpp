// The URL parser over any text: no out-of-range component, and a taken text is kept whole
// with its components inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "f2/core/http/URL.h"
#include "mv/utils/log/Logger.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    F2::SetLogLevel(spdlog::level::off); // every rejected text would log a line
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto buffer = std::make_unique<char[]>(size);
    std::memcpy(buffer.get(), data, size);
    const std::string text(buffer.get(), size);

    F2::core::http::URL url("/before?x");
    if (!url.setURI(text)) {
        check(url.getURI() == "/before?x");
        check(url.getPath() == "/before");
        return 0;
    }
    check(url.getURI() == text);
    for (const std::string& part : {url.getScheme(), url.getHost(), url.getPath(), url.getQuery(), url.getFragment(),
                                    url.getUserName(), url.getPassword()})
        check(part.empty() || text.find(part) != std::string::npos);
    if (!text.empty() && text[0] == '/')
        check(text.compare(0, url.getPath().size(), url.getPath()) == 0);
    return 0;
}
