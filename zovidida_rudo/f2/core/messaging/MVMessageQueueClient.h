#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "f2/core/messaging/MVMessageQueueImpl.h"

namespace F2 {

// The registrations of one owner (controller, service, view): at most one handler per
// message type, all released together. Frame thread only.
class MVMessageQueueClient {
public:
    MVMessageQueueClient(const std::shared_ptr<MVMessageQueueImpl>& queue, std::string name);
    ~MVMessageQueueClient();

    MVMessageQueueClient(const MVMessageQueueClient&) = delete;
    MVMessageQueueClient& operator=(const MVMessageQueueClient&) = delete;

    // Registers callable for the event T, replacing this client's earlier handler of T.
    template <MVEventType T, typename Callable>
    void subscribe(Callable&& callable)
    {
        store(getTypeID<T>(), messages->appendHandler<T>(std::forward<Callable>(callable)));
    }

    // The same for the command T.
    template <MVCommandType T, typename Callable>
    void handle(Callable&& callable)
    {
        store(getTypeID<T>(), messages->appendHandler<T>(std::forward<Callable>(callable)));
    }

    // Later registrations go to queue; handlers already held stay where they are.
    void setMessages(const std::shared_ptr<MVMessageQueueImpl>& queue);
    void removeAllHandlers();

    const std::string& getName() const { return name; }
    const std::shared_ptr<MVMessageQueueImpl>& getMessages() const { return messages; }
    std::size_t handlerCount() const { return handlers.size(); }

private:
    void store(unsigned long typeID, std::shared_ptr<MVMessageHandlerBase> handler);

    // Declared first so it is destroyed last: the handlers go before the queue reference.
    std::shared_ptr<MVMessageQueueImpl> messages;
    std::string name;
    std::unordered_map<unsigned long, std::shared_ptr<MVMessageHandlerBase>> handlers;
};

} // namespace F2
