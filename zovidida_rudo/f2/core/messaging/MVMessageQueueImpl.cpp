#include "f2/core/messaging/MVMessageQueueImpl.h"

#include <algorithm>

#include "mv/utils/log/Logger.h"
#include "mv/utils/log/MVLog.h"

namespace F2 {

MVMessageQueueImpl::MVMessageQueueImpl(std::string queueName)
    : name(std::move(queueName)), tables(std::make_shared<Tables>())
{
    dataHandler = appendHandler<EventMVMessage>(
        [this](const std::shared_ptr<MVMessageData>& data) { routeData(data); });
}

MVMessageQueueImpl::~MVMessageQueueImpl()
{
    // Data handlers and the own handler go before the queued closures, which go unrun.
    dataHandlers.clear();
    dataHandler.reset();
    tasks.clear();
}

void MVMessageQueueImpl::execute()
{
    std::function<void()> task;
    while (tasks.try_pop(task)) {
        task();
        task = nullptr;
    }
}

void MVMessageQueueImpl::addMessage(const std::shared_ptr<MVMessageData>& data)
{
    send<EventMVMessage>(data);
}

void MVMessageQueueImpl::unsubscribeData(const std::string& dataName)
{
    dataHandlers.erase(dataName);
}

void MVMessageQueueImpl::removeExpired(const std::weak_ptr<Tables>& weakTables, bool event,
                                       unsigned long typeID)
{
    const std::shared_ptr<Tables> owner = weakTables.lock();
    if (!owner)
        return;
    HandlerTable& table = event ? owner->events : owner->commands;
    const auto found = table.find(typeID);
    if (found == table.end())
        return;
    // The dying handler's own entry has already expired; others that expired unnoticed go too.
    std::erase_if(found->second, [](const std::weak_ptr<MVMessageHandlerBase>& entry) { return entry.expired(); });
}

void MVMessageQueueImpl::logDispatch(bool event, std::string_view typeName)
{
    GetLogger()->trace("Executing {}: {}", event ? "EVENT" : "COMMAND", typeName);
}

void MVMessageQueueImpl::routeData(const std::shared_ptr<MVMessageData>& data)
{
    if (!data)
        return;
    const auto found = dataHandlers.find(data->name);
    if (found == dataHandlers.end() || !found->second)
        return;
    MVLog() << "DATA handler: " << data->name;
    // A copy: the handler may replace or erase its own entry.
    const DataHandler handler = found->second;
    handler(data);
}

} // namespace F2
