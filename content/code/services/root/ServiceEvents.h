#pragma once

#include "f2/core/messaging/MVMessage.h"

namespace F2 {

// Posted after each successful socket sign-in: services re-establish lost subscriptions.
struct EventUpdateSubscribes : IEvent {
    using Signature = void();
};

} // namespace F2
