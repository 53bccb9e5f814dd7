#pragma once

#include <string>
#include <utility>

namespace F2::core::http {

struct Header {
    Header() = default;
    Header(std::string headerName, std::string headerValue)
        : name(std::move(headerName)), value(std::move(headerValue)) {}

    // Names compare without regard to ASCII case; two empty names are the same.
    bool hasSameName(const Header& other) const { return hasSameName(other.name); }
    bool hasSameName(const std::string& otherName) const;
    bool isEmpty() const { return name.empty() && value.empty(); }

    const std::string& getName() const { return name; }
    const std::string& getValue() const { return value; }

    bool operator==(const Header&) const = default;

    std::string name;
    std::string value;
};

} // namespace F2::core::http
