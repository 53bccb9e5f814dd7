#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "mv/utils/MVMessageData.h"

namespace F2 {

// The base of every request builder: the five functions through which a builder hands a
// finished record to the command hub.
class ZrCommand {
public:
    using SendingFunction = std::function<void(std::shared_ptr<MVMessageData>)>;

    ZrCommand() = default;
    ZrCommand(const ZrCommand&) = delete;
    ZrCommand& operator=(const ZrCommand&) = delete;
    virtual ~ZrCommand() = default;

    // Element 0 forwardToSocket, 1 sendToCache, 2 sendToHttps, 3 sendToSocket, 4 sendToRest;
    // later elements are ignored. A short list sets what it has and logs one error line.
    void attachSendingFunctions(std::vector<SendingFunction> functions);

    SendingFunction forwardToSocket;
    SendingFunction sendToCache;
    SendingFunction sendToSocket;
    SendingFunction sendToHttps;
    SendingFunction sendToRest;

protected:
    enum class Channel { ForwardToSocket, SendToCache, SendToSocket, SendToHttps, SendToRest };
    // Hands the record on; a function never attached drops it, with one error line per
    // function for the builder's life.
    void send(Channel channel, std::shared_ptr<MVMessageData> record);

private:
    std::array<std::atomic<bool>, 5> m_missingLogged{};
};

} // namespace F2
