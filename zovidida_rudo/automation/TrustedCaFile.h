#pragma once

#include <string>

namespace F2 {
class MVConfiguration;
}

namespace automation {

// The "ca-file" key: a PEM bundle the client trusts in place of the system's, for the HTTP
// layer and as the default of every WebSocket made afterwards. It only changes which
// authorities are trusted; peer and host-name checks stay on. Honoured only in builds with
// the automation hook; elsewhere it is ignored with one warning. Returns whether it applied.
bool applyCaFileSetting(const F2::MVConfiguration& configuration);
bool applyCaFile(const std::string& path);

} // namespace automation
