// URL parsing over any text, with a round trip: a taken URL rebuilt component by component
// from an empty one must parse back to the same components.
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
    F2::SetLogLevel(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto buffer = std::make_unique<char[]>(size);
    std::memcpy(buffer.get(), data, size);
    const std::string text(buffer.get(), size);

    using F2::core::http::URL;
    URL url;
    if (!url.setURI(text))
        return 0;
    check(url.getURI() == text);

    // Only absolute URLs with a path, or bare paths, have one canonical spelling to rebuild.
    if (url.getScheme().empty() != url.getHost().empty() || url.getPath().empty() || url.getPath()[0] != '/')
        return 0;
    // A value that already starts with its separator is inserted without a second one, so
    // such components do not survive a rebuild unchanged.
    if (url.getQuery().starts_with('?') || url.getFragment().starts_with('#') || url.getPassword().starts_with(':')
        || url.getPassword().ends_with('@') || url.getUserName().ends_with('@'))
        return 0;
    URL rebuilt;
    if (!url.getScheme().empty()) {
        const std::string host = url.getHost();
        rebuilt.setScheme(url.getScheme()).setHost(host.find(':') != std::string::npos ? "[" + host + "]" : host);
        rebuilt.setUserName(url.getUserName()).setPassword(url.getPassword());
        rebuilt.setPort(url.getPort());
    }
    rebuilt.setPath(url.getPath()).setQuery(url.getQuery()).setFragment(url.getFragment());

    URL reparsed;
    if (!reparsed.setURI(rebuilt.getURI()))
        return 0; // e.g. a user name the parser takes only together with its password
    check(reparsed.getScheme() == url.getScheme());
    check(reparsed.getHost() == url.getHost());
    check(reparsed.getPort() == url.getPort());
    check(reparsed.getPath() == url.getPath());
    check(reparsed.getQuery() == url.getQuery());
    check(reparsed.getFragment() == url.getFragment());
    check(reparsed.getPassword() == url.getPassword());
    check(reparsed.getUserName() == url.getUserName());
    // The edited URL's own ranges agree with a fresh parse of its text.
    check(rebuilt.getHost() == reparsed.getHost() || rebuilt.getHost() == "[" + reparsed.getHost() + "]");
    check(rebuilt.getPath() == reparsed.getPath());
    check(rebuilt.getQuery() == reparsed.getQuery());
    return 0;
}
