#pragma once

#include <memory>

#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "mv/utils/log/Logger.h"
#include "services/registry/IService.h"

namespace F2::services {

// Serves the main bus queue, whose handlers run on the frame thread.
class IMessageQueueService : public IService {
public:
    virtual std::shared_ptr<MVMessageQueueImpl> getMessageQueue() const = 0;

    // Posts E for the next execution of the queue; without a queue the event is dropped.
    template <MVMessageType E, typename... Arguments>
    void send(const Arguments&... arguments) const
    {
        if (auto queue = getMessageQueue())
            queue->send<E>(arguments...);
        else
            GetLogger()->error("IMessageQueueService::send: no message queue, event dropped");
    }
};

} // namespace F2::services
