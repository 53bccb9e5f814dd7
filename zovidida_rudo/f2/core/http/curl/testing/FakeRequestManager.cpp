#include "f2/core/http/curl/testing/FakeRequestManager.h"

#include <algorithm>
#include <cstring>

namespace F2::core::http::curl::testing {

void FakeResponse::setStatus(int code, const std::vector<std::pair<std::string, std::string>>& headers)
{
    std::lock_guard lock(m_mutex);
    m_code = code;
    for (const auto& [name, value] : headers)
        m_headers.addHeader(name, value);
}

void FakeResponse::deliver(const std::string& bytes)
{
    std::vector<ReadyReadCallback> callbacks;
    std::unique_lock lock(m_mutex);
    if (m_finished)
        return;
    m_body += bytes;
    callbacks = m_readyCallbacks;
    if (!callbacksUnderLock)
        lock.unlock();
    else if (whileLocked)
        whileLocked();
    for (auto& callback : callbacks)
        callback(this);
}

void FakeResponse::finish(NetworkError error, const std::string& errorText)
{
    std::vector<FinishedCallback> callbacks;
    std::unique_lock lock(m_mutex);
    if (m_finished)
        return;
    m_finished = true;
    m_error = error;
    m_errorText = errorText;
    callbacks = m_finishedCallbacks;
    if (!callbacksUnderLock)
        lock.unlock();
    else if (whileLocked)
        whileLocked();
    for (auto& callback : callbacks)
        callback(this);
}

std::int64_t FakeResponse::availableBytes()
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::int64_t>(m_body.size());
}

std::int64_t FakeResponse::readData(char* buffer, std::int64_t count)
{
    std::lock_guard lock(m_mutex);
    const auto n = std::min<std::int64_t>(count, static_cast<std::int64_t>(m_body.size()));
    std::memcpy(buffer, m_body.data(), static_cast<std::size_t>(n));
    m_body.erase(0, static_cast<std::size_t>(n));
    return n;
}

bool FakeResponse::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

core::http::IResponse::NetworkError FakeResponse::getError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

std::string FakeResponse::getErrorString() const
{
    std::lock_guard lock(m_mutex);
    return m_errorText;
}

int FakeResponse::getHTTPCode() const
{
    std::lock_guard lock(m_mutex);
    return m_code;
}

bool FakeResponse::hasHeader(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    return m_headers.hasHeader(name);
}

std::string FakeResponse::getHeader(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    return m_headers.getHeaderValue(name);
}

void FakeResponse::abort()
{
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
    }
    finish(OperationCancelled, "aborted");
}

bool FakeResponse::aborted() const
{
    std::lock_guard lock(m_mutex);
    return m_aborted;
}

int FakeResponse::addFinishedCallback(FinishedCallback callback)
{
    std::unique_lock lock(m_mutex);
    if (m_finished) {
        // Registered late: called at once on this thread, as the real responses do.
        lock.unlock();
        callback(this);
        return 0;
    }
    m_finishedCallbacks.push_back(std::move(callback));
    return static_cast<int>(m_finishedCallbacks.size());
}

int FakeResponse::addReadyReadCallback(ReadyReadCallback callback)
{
    std::lock_guard lock(m_mutex);
    m_readyCallbacks.push_back(std::move(callback));
    return static_cast<int>(m_readyCallbacks.size());
}

void FakeResponse::removeAllCallbacks()
{
    std::lock_guard lock(m_mutex);
    m_finishedCallbacks.clear();
    m_readyCallbacks.clear();
}

std::shared_ptr<core::http::IResponse> FakeRequestManager::getRequest(const core::http::Request& request)
{
    std::lock_guard lock(m_mutex);
    m_responses.push_back(std::make_shared<FakeResponse>(request, false));
    return m_responses.back();
}

std::shared_ptr<core::http::IResponse> FakeRequestManager::headRequest(const core::http::Request& request)
{
    std::lock_guard lock(m_mutex);
    m_responses.push_back(std::make_shared<FakeResponse>(request, true));
    return m_responses.back();
}

std::vector<std::shared_ptr<FakeResponse>> FakeRequestManager::responses()
{
    std::lock_guard lock(m_mutex);
    return m_responses;
}

std::shared_ptr<FakeResponse> FakeRequestManager::last()
{
    std::lock_guard lock(m_mutex);
    return m_responses.empty() ? nullptr : m_responses.back();
}

} // namespace F2::core::http::curl::testing
