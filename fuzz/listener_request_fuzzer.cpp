// Request bytes as a browser (or anything else on this machine) could send them to the
// loopback listener: parsed in one piece and in two, routed, and answered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "mv/io/network/HttpListener.h"
#include "mv/io/network/HttpParser.h"

namespace {

F2::io::HttpListener& listener()
{
    static F2::io::HttpListener* instance = [] {
        auto* created = new F2::io::HttpListener();
        auto handler = [](F2::io::HttpListener::Context& context) {
            const auto& request = context.request;
            context.response.body = request.param("code") + request.param("state");
            if (request.stateMatches("expected-state") && request.param("state") != "expected-state")
                std::abort();
            if (request.hasParam("redirect"))
                context.response.headers.addHeader("Location", request.param("redirect"));
        };
        created->GET("/", handler);
        created->POST("/", handler);
        return created;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    auto bytes = std::make_unique<char[]>(size);
    if (size)
        std::memcpy(bytes.get(), input, size);
    const char* data = bytes.get();

    listener().serveBytes(data, size);

    F2::io::HttpParser whole;
    F2::io::HttpParser split;
    const size_t cut = size / 2;
    const bool wholeOk = whole.execute(data, size);
    bool splitOk = split.execute(data, cut);
    if (splitOk && !split.isComplete())
        splitOk = split.execute(data + cut, size - cut);
    if (wholeOk && whole.isComplete()) {
        if (!splitOk || !split.isComplete() || split.method() != whole.method() || split.target() != whole.target() ||
            split.takeBody() != whole.takeBody())
            std::abort();
    }
    return 0;
}
