#pragma once

#include <stdexcept>
#include <string>

namespace F2 {

// Thrown by operations a class deliberately does not support.
class not_implemented : public std::logic_error {
public:
    explicit not_implemented(const std::string& message) : std::logic_error(message) {}
    explicit not_implemented(const char* message) : std::logic_error(message) {}
};

} // namespace F2
