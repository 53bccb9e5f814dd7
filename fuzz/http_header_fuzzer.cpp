// Header lines as they come from the wire: whatever is accepted must round-trip.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "f2/core/http/curl/CurlResponse.h"

using F2::core::http::curl::CurlResponse;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so a read one past the end is caught.
    std::unique_ptr<char[]> line(new char[size]);
    if (size != 0)
        std::memcpy(line.get(), data, size);

    std::string name;
    std::string value;
    if (!CurlResponse::parseHeaderLine(line.get(), size, name, value))
        return 0;
    if (name.empty() || value.empty())
        std::abort();
    for (char c : name) {
        if (static_cast<unsigned char>(c) <= ' ' || c == ':')
            std::abort();
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (blank(value.front()) || blank(value.back()))
        std::abort();

    const std::string again = name + ": " + value + "\r\n";
    std::string name2;
    std::string value2;
    if (!CurlResponse::parseHeaderLine(again.data(), again.size(), name2, value2) || name2 != name || value2 != value)
        std::abort();
    return 0;
}
