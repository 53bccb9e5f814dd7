#pragma once

#include <span>
#include <string>
#include <string_view>

namespace F2 {

// Whether a parameter, header or cookie name may carry a secret: it contains ssid, session,
// cookie, password, passwd, token, authorization or secret, in any letter case. Whatever
// leaves the process for logs, captures or analytics drops such names.
bool isSecretKey(std::string_view name);

// The lower-case words behind isSecretKey, for scanners that find names inside free text.
std::span<const std::string_view> secretWords();

// A query or form text ("a=1&b=2") without the parameters whose names are secret keys.
std::string dropSecretParameters(std::string_view query);

} // namespace F2
