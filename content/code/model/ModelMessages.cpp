#include "model/ModelMessages.h"

#include <chrono>
#include <mutex>
#include <random>

namespace F2 {

namespace {

int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The C library's rand() is not safe when two threads build requests at once; one engine
// behind a lock gives the same kind of number without the race.
uint32_t nextRandom()
{
    static std::mutex lock;
    static std::mt19937 engine{std::random_device{}()};
    const std::lock_guard guard(lock);
    return engine() & 0x7FFFFFFFu;
}

std::shared_ptr<MVMessageData> build(std::string id, const std::string& name, std::string recipient,
                                     std::string destination, int32_t responseTimeout, std::string format,
                                     const std::string& data, std::string responseName, uint32_t code,
                                     MVMessageData::Arguments arguments,
                                     std::shared_ptr<NetworkTrafficEvent> responseEvent = {})
{
    return std::make_shared<MVMessageData>(std::move(id), name, std::string(), "me", std::move(recipient), "local",
                                           std::move(destination), nowSeconds(), responseTimeout, std::move(format),
                                           data, std::move(responseName), code, std::move(arguments),
                                           std::move(responseEvent));
}

} // namespace

std::string generateRequestId()
{
    return std::to_string(nowSeconds()) + "_" + std::to_string(nextRandom());
}

std::shared_ptr<MVMessageData> toMsg(const std::string& name, const std::string& data,
                                     const std::string& responseName, int32_t responseTimeout)
{
    return build(generateRequestId(), name, "server", "socket server", responseTimeout, "json/SockJS", data,
                 responseName, 0, {});
}

std::shared_ptr<MVMessageData> toApiMsg(const std::string& name, const std::string& data,
                                        const std::string& destination)
{
    return build(generateRequestId(), name, "socketApiServer", destination, 4, "POST", data, name + "_result", 0, {});
}

std::shared_ptr<MVMessageData> toHttpsMsg(const std::string& path, const std::string& body,
                                          const std::string& baseAddress, const MVMessageData::Arguments& headers)
{
    return build(generateRequestId(), path, baseAddress + path, baseAddress, 0, "POST", body, std::string(), 0,
                 headers);
}

std::shared_ptr<MVMessageData> toLocalMsg(const std::string& name, const std::string& data, const std::string& id,
                                          uint32_t code, const MVMessageData::Arguments& arguments,
                                          std::shared_ptr<NetworkTrafficEvent> responseEvent)
{
    return build(id, name, "cache", "local cache", 0, "urlencode", data, std::string(), code, arguments,
                 std::move(responseEvent));
}

} // namespace F2
