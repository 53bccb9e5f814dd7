#pragma once

// The reporting object of the network code: filled with stream setters on the reporter's
// stack, it hands its records to the traffic monitor when it goes out of scope.
//
//   LogRequestEvent() << LogRequestEvent::SetResponseEvent(record) << LogRequestEvent::SetStatus(ok);

#include <memory>
#include <string>

#include "f2/core/http/IResponse.h"
#include "mv/io/network/NetworkTrafficMonitor.h"

namespace F2 {

class LogRequestEvent {
public:
    class SetStatus {
    public:
        explicit SetStatus(bool successful) : m_successful(successful) {}
        bool isSuccessful() const { return m_successful; }

    private:
        bool m_successful;
    };

    class SetTextError {
    public:
        explicit SetTextError(std::string message) : m_message(std::move(message)) {}
        const std::string& getErrorMessage() const { return m_message; }

    private:
        std::string m_message;
    };

    class SetNetworkError {
    public:
        explicit SetNetworkError(core::http::IResponse::NetworkError code) : m_code(code) {}
        core::http::IResponse::NetworkError getCode() const { return m_code; }
        // The code's name, "NetworkError" for a code without one.
        std::string getErrorMessage() const;

    private:
        core::http::IResponse::NetworkError m_code;
    };

    class SetRequestEvent {
    public:
        explicit SetRequestEvent(std::shared_ptr<NetworkTrafficEvent> event) : m_event(std::move(event)) {}
        const std::shared_ptr<NetworkTrafficEvent>& getEvent() const { return m_event; }

    private:
        std::shared_ptr<NetworkTrafficEvent> m_event;
    };

    class SetResponseEvent {
    public:
        explicit SetResponseEvent(std::shared_ptr<NetworkTrafficEvent> event) : m_event(std::move(event)) {}
        const std::shared_ptr<NetworkTrafficEvent>& getEvent() const { return m_event; }

    private:
        std::shared_ptr<NetworkTrafficEvent> m_event;
    };

    LogRequestEvent() = default;
    LogRequestEvent(const LogRequestEvent&) = delete;
    LogRequestEvent& operator=(const LogRequestEvent&) = delete;
    // Reports: the request record as it is, the response record with its error filled in
    // unless the request succeeded.
    ~LogRequestEvent();

    LogRequestEvent& operator<<(const SetStatus& setter);
    LogRequestEvent& operator<<(const SetTextError& setter);
    LogRequestEvent& operator<<(const SetNetworkError& setter);
    LogRequestEvent& operator<<(const SetRequestEvent& setter);
    LogRequestEvent& operator<<(const SetResponseEvent& setter);

private:
    std::shared_ptr<NetworkTrafficEvent> m_request;
    std::shared_ptr<NetworkTrafficEvent> m_response;
    std::string m_error;
    bool m_successful = false;
};

} // namespace F2
