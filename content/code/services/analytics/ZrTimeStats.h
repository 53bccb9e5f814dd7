#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace F2 {

// What the client knows of its server session.
struct ZrTimeStats {
    // The front server's name; "undef" until the server names it.
    std::string front = "undef";
    std::string sessionId;
    bool bConnected = false;
};

// Counters of the client's own work.
struct ZrMutableClientStats {
    static inline std::atomic<std::int32_t> candles{0};
};

} // namespace F2
