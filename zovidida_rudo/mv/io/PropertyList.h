#pragma once

#include <map>
#include <string>
#include <string_view>

namespace F2::io {

// Reads the <key>/<string> pairs of the top-level dictionary of an XML property list.
// Values of other types and nested dictionaries are skipped; malformed text gives the
// pairs read before the fault.
std::map<std::string, std::string> readPropertyListStrings(std::string_view xml);

} // namespace F2::io
