#pragma once

#include <string>
#include <utility>

namespace F2::core::http {

struct Header {
    Header() = default;
    Header(std::string headerName, std::string headerValue)
        : name(std::move(headerName)), value(std::move(headerValue)) {}

    bool operator==(const Header&) const = default;

    std::string name;
    std::string value;
};

} // namespace F2::core::http
