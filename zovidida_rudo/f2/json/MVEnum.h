#pragma once

namespace F2 {

// Wire names of an enumeration that travels by name. Each such enumeration specialises it:
//
//     template <> struct MVEnum<Side> {
//         static const std::vector<std::pair<Side, const char*>>& mapper();
//     };
//
// mapper() returns a list of (value, name) pairs in a fixed order, built on first use with
// thread-safe initialisation and never changed afterwards.
template <typename E>
struct MVEnum;

} // namespace F2
