#pragma once

namespace F2::io {

// Request methods, numbered as http-parser numbers them (any of its other values may
// appear as well).
enum class HttpMethod : int {
    DELETE = 0,
    GET = 1,
    HEAD = 2,
    POST = 3,
    PUT = 4,
    CONNECT = 5,
    OPTIONS = 6,
    TRACE = 7,
    PATCH = 28,
};

} // namespace F2::io
