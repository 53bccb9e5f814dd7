#include "f2/core/messaging/MVMessageQueueClient.h"

namespace F2 {

MVMessageQueueClient::MVMessageQueueClient(const std::shared_ptr<MVMessageQueueImpl>& queue, std::string ownerName)
    : messages(queue), name(std::move(ownerName))
{
}

MVMessageQueueClient::~MVMessageQueueClient()
{
    removeAllHandlers();
}

void MVMessageQueueClient::setMessages(const std::shared_ptr<MVMessageQueueImpl>& queue)
{
    messages = queue;
}

void MVMessageQueueClient::removeAllHandlers()
{
    // Moved out first: a handler's destruction must not find the table half cleared.
    auto released = std::move(handlers);
    handlers.clear();
    released.clear();
}

void MVMessageQueueClient::store(unsigned long typeID, std::shared_ptr<MVMessageHandlerBase> handler)
{
    // An empty callable was refused by the queue; the earlier handler stays.
    if (!handler)
        return;
    // Assigning releases the previous handler of the type, which removes it from its queue.
    handlers[typeID] = std::move(handler);
}

} // namespace F2
