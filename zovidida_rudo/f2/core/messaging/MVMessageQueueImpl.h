#pragma once

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "f2/core/messaging/MVMessage.h"
#include "mv/utils/MVMessageData.h"
#include "f2/core/messaging/MVMessageHandler.h"
#include "f2/core/messaging/ThreadSafeQueue.h"
#include "f2/core/messaging/TypeID.h"

namespace F2 {

namespace detail {
template <typename Signature>
struct SignatureValues;
template <typename... Parameters>
struct SignatureValues<void(Parameters...)> {
    using type = std::tuple<std::decay_t<Parameters>...>;
};
} // namespace detail

// The typed bus between controllers, services and the model.
//
// Threads: send and addMessage may be called from any thread. Everything else (registering,
// dispatching, execute, releasing handlers, dataHandlers) belongs to the frame thread.
class MVMessageQueueImpl {
public:
    using HandlerList = std::vector<std::weak_ptr<MVMessageHandlerBase>>;
    using HandlerTable = std::unordered_map<unsigned long, HandlerList>;
    using DataHandler = std::function<void(const std::shared_ptr<MVMessageData>&)>;

    explicit MVMessageQueueImpl(std::string name);
    virtual ~MVMessageQueueImpl();

    MVMessageQueueImpl(const MVMessageQueueImpl&) = delete;
    MVMessageQueueImpl& operator=(const MVMessageQueueImpl&) = delete;

    // Registers callable for T. The returned reference is the handler's only owner: the
    // handler is called while it lives. An empty callable is refused (null result).
    template <MVMessageType T, typename Callable>
    std::shared_ptr<MVMessageHandlerBase> appendHandler(Callable&& callable);

    // Runs every live handler of T now, on the calling thread, in registration order.
    template <MVMessageType T, typename... Arguments>
    void executeHandlers(const Arguments&... arguments);

    // Queues executeHandlers<T> with copies of the arguments for the next execute().
    template <MVMessageType T, typename... Arguments>
    void send(const Arguments&... arguments);

    // Runs the queued closures, those queued meanwhile included. Stops early, leaving the
    // rest for the next frame, when a producer holds the queue's lock.
    void execute();

    template <typename Base>
    HandlerTable& getHandlers()
    {
        static_assert(std::is_same_v<Base, IEvent> || std::is_same_v<Base, ICommand>);
        if constexpr (std::is_same_v<Base, IEvent>)
            return tables->events;
        else
            return tables->commands;
    }

    void addMessage(const std::shared_ptr<MVMessageData>& data);
    void unsubscribeData(const std::string& dataName);

    const std::string& getName() const { return name; }

    // Routes each EventMVMessage by its record's name; one function per name.
    std::unordered_map<std::string, DataHandler> dataHandlers;

private:
    // Handlers keep only a weak reference to the tables, so a handler that its owner keeps
    // past the queue's end removes nothing and touches no freed memory.
    struct Tables {
        HandlerTable events;
        HandlerTable commands;
    };

    template <MVMessageType T>
    static HandlerTable& tableOf(Tables& tables)
    {
        if constexpr (MVEventType<T>)
            return tables.events;
        else
            return tables.commands;
    }

    static void removeExpired(const std::weak_ptr<Tables>& weakTables, bool event, unsigned long typeID);
    static void logDispatch(bool event, std::string_view typeName);
    void routeData(const std::shared_ptr<MVMessageData>& data);

    std::string name;
    std::shared_ptr<Tables> tables;
    ThreadSafeQueue<std::function<void()>> tasks;
    std::shared_ptr<MVMessageHandlerBase> dataHandler;
};

template <MVMessageType T, typename Callable>
std::shared_ptr<MVMessageHandlerBase> MVMessageQueueImpl::appendHandler(Callable&& callable)
{
    typename MVMessageHandlerImpl<T>::Callback callback(std::forward<Callable>(callable));
    if (!callback)
        return nullptr;

    const unsigned long typeID = getTypeID<T>();
    std::weak_ptr<Tables> weakTables = tables;
    auto handler = std::make_shared<MVMessageHandlerImpl<T>>(
        std::move(callback), [weakTables, typeID](MVMessageHandlerBase*) {
            removeExpired(weakTables, MVEventType<T>, typeID);
        });
    tableOf<T>(*tables)[typeID].push_back(handler);
    return handler;
}

template <MVMessageType T, typename... Arguments>
void MVMessageQueueImpl::executeHandlers(const Arguments&... arguments)
{
    logDispatch(MVEventType<T>, getTypeName<T>());
    // A snapshot, so handlers may register or release handlers while this runs.
    const HandlerList snapshot = tableOf<T>(*tables)[getTypeID<T>()];
    for (const auto& entry : snapshot) {
        if (std::shared_ptr<MVMessageHandlerBase> handler = entry.lock())
            (*static_cast<MVMessageHandlerImpl<T>*>(handler.get()))(arguments...);
    }
}

template <MVMessageType T, typename... Arguments>
void MVMessageQueueImpl::send(const Arguments&... arguments)
{
    // Copies are made as the handler's own parameter types, so a text passed as a pointer
    // is copied now, not read when the closure runs.
    using Copies = typename detail::SignatureValues<typename T::Signature>::type;
    tasks.push([this, copies = Copies(arguments...)]() {
        std::apply([this](const auto&... values) { this->template executeHandlers<T>(values...); }, copies);
    });
}

} // namespace F2
