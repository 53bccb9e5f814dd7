#pragma once

#include <memory>
#include <type_traits>

#include "mv/utils/MVMessageData.h"

namespace F2 {

// Tag bases of bus messages. A message type also names the parameters of its handlers:
//     struct EventLogout : F2::IEvent { using Signature = void(bool); };
// or, shorter, F2_DECLARE_EVENT(EventLogout, bool);
struct IEvent {};
struct ICommand {};

template <typename T>
concept MVEventType = std::is_base_of_v<IEvent, T> && !std::is_base_of_v<ICommand, T>;
template <typename T>
concept MVCommandType = std::is_base_of_v<ICommand, T> && !std::is_base_of_v<IEvent, T>;
template <typename T>
concept MVMessageType = MVEventType<T> || MVCommandType<T>;

// Carries the named data records of MVMessageQueueImpl::addMessage.
struct EventMVMessage : IEvent {
    using Signature = void(std::shared_ptr<MVMessageData>);
};

} // namespace F2

#define F2_DECLARE_EVENT(Name, ...)                                                                \
    struct Name : ::F2::IEvent {                                                                   \
        using Signature = void(__VA_ARGS__);                                                       \
    }
#define F2_DECLARE_COMMAND(Name, ...)                                                              \
    struct Name : ::F2::ICommand {                                                                 \
        using Signature = void(__VA_ARGS__);                                                       \
    }
