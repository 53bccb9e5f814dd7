#pragma once

#include <string>

// Where the update service listens. The socket keeps its name but lives in the user's
// private runtime directory, so both ends find it there and no other user can reach it.
struct UpdateServiceSocket {
    static constexpr const char* Name = "kestrel.updateservice.socket";
    // Empty when no private directory is available (an error line says why).
    static std::string path();
};
