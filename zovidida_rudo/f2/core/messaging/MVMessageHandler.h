#pragma once

#include <functional>
#include <utility>

#include "f2/core/messaging/MVMessage.h"

namespace F2 {

class MVMessageHandlerBase {
public:
    virtual ~MVMessageHandlerBase() = default;
};

// One registration of a handler for the message type T. Owned by shared pointers (its
// client, or whoever keeps appendHandler's result); the queue refers to it weakly, and the
// removal callback takes its entry out of the queue when it dies.
template <MVMessageType T>
class MVMessageHandlerImpl final : public MVMessageHandlerBase {
public:
    using Callback = std::function<typename T::Signature>;
    using RemoveCallback = std::function<void(MVMessageHandlerBase*)>;

    MVMessageHandlerImpl(Callback function, RemoveCallback remover)
        : callback(std::move(function)), removeCallback(std::move(remover))
    {
    }

    ~MVMessageHandlerImpl() override
    {
        if (removeCallback)
            removeCallback(this);
    }

    MVMessageHandlerImpl(const MVMessageHandlerImpl&) = delete;
    MVMessageHandlerImpl& operator=(const MVMessageHandlerImpl&) = delete;

    template <typename... Arguments>
    void operator()(Arguments&&... arguments) const
    {
        callback(std::forward<Arguments>(arguments)...);
    }

private:
    Callback callback;
    RemoveCallback removeCallback;
};

} // namespace F2
