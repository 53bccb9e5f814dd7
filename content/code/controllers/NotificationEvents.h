#pragma once

#include <string>

#include "f2/core/messaging/MVMessage.h"

namespace F2 {

// Shows the platform-troubles notice with the server's status text.
F2_DECLARE_EVENT(EventShowPlatformTroubles, std::string);
// Closes every in-app notification of that name.
F2_DECLARE_EVENT(EventCloseNotifications, std::string);

} // namespace F2
