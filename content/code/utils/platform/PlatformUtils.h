#pragma once

namespace F2 {

// The operating-system type the platform reports for a web client on a mobile device.
inline constexpr int kWebMobileOsType = 6;

// Whether the client runs as web mobile; never on this desktop platform.
bool isWebMobile();

} // namespace F2
