#pragma once

namespace F2::core::http {

class IResponse {
public:
    // Why a finished request failed at the network level; values are stable.
    enum NetworkError {
        NoError = 0,
        BadURL = 1,
        ConnectionFailed = 2,
        ConnectionRefused = 3,
        RemoteHostClosed = 4,
        HostNotFound = 5,
        Timeout = 6,
        OperationCancelled = 7,
        SSLHandshakeFailed = 8,
        TooManyRedirects = 9,
        ProxyConnectionFailed = 10,
        ProxyNotFound = 11,
        UnknownError = 12,
        HTTPError = 13,
    };

    virtual ~IResponse() = default;
};

} // namespace F2::core::http
