#include "mv/io/network/LogRequestEvent.h"

namespace F2 {

std::string LogRequestEvent::SetNetworkError::getErrorMessage() const
{
    using Error = core::http::IResponse::NetworkError;
    switch (m_code) {
    case Error::BadURL: return "BadURL";
    case Error::ConnectionFailed: return "ConnectionFailed";
    case Error::ConnectionRefused: return "ConnectionRefused";
    case Error::RemoteHostClosed: return "RemoteHostClosed";
    case Error::HostNotFound: return "HostNotFound";
    case Error::Timeout: return "Timeout";
    case Error::OperationCancelled: return "OperationCancelled";
    case Error::SSLHandshakeFailed: return "SSLHandshakeFailed";
    case Error::TooManyRedirects: return "TooManyRedirects";
    case Error::ProxyConnectionFailed: return "ProxyConnectionFailed";
    case Error::ProxyNotFound: return "ProxyNotFound";
    case Error::UnknownError: return "UnknownError";
    case Error::HTTPError: return "HTTPError";
    default: return "NetworkError";
    }
}

LogRequestEvent::~LogRequestEvent()
{
    NetworkTrafficMonitor& monitor = NetworkTrafficMonitor::getInstance();
    if (m_request)
        monitor.addRequest(*m_request);
    if (m_response) {
        if (!m_successful)
            m_response->error = m_error.empty() ? m_response->name + " failed" : m_error;
        monitor.addResponse(*m_response);
    }
}

LogRequestEvent& LogRequestEvent::operator<<(const SetStatus& setter)
{
    m_successful = setter.isSuccessful();
    return *this;
}

LogRequestEvent& LogRequestEvent::operator<<(const SetTextError& setter)
{
    m_error = setter.getErrorMessage();
    return *this;
}

LogRequestEvent& LogRequestEvent::operator<<(const SetNetworkError& setter)
{
    m_error = setter.getErrorMessage();
    return *this;
}

LogRequestEvent& LogRequestEvent::operator<<(const SetRequestEvent& setter)
{
    m_request = setter.getEvent();
    return *this;
}

LogRequestEvent& LogRequestEvent::operator<<(const SetResponseEvent& setter)
{
    m_response = setter.getEvent();
    return *this;
}

} // namespace F2
