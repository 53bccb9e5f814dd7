#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "f2/core/websocket/WebSocket.h"

namespace F2::testing {

// Records what a WebSocket reports, from whichever thread it reports it.
struct WebSocketRecorder {
    struct Message {
        std::string data;
        bool binary = false;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<WebSocket::ReadyState> states;
    std::vector<Message> messages;
    std::vector<std::size_t> sentLengths;

    void attach(WebSocket& socket)
    {
        socket.setChangeReadyStateHandler([this](WebSocket::ReadyState state) {
            std::lock_guard<std::mutex> lock(mutex);
            states.push_back(state);
            changed.notify_all();
        });
        socket.setReceiveHandler([this](const char* data, std::size_t length, bool binary) {
            std::lock_guard<std::mutex> lock(mutex);
            messages.push_back({std::string(data, length), binary});
            changed.notify_all();
        });
    }

    WebSocket::LastSentHandler sentRecorder()
    {
        return [this](const void*, std::size_t length) {
            std::lock_guard<std::mutex> lock(mutex);
            sentLengths.push_back(length);
            changed.notify_all();
        };
    }

    bool waitForState(WebSocket::ReadyState state, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] {
            for (auto s : states)
                if (s == state)
                    return true;
            return false;
        });
    }

    bool waitForMessages(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return messages.size() >= count; });
    }

    std::vector<WebSocket::ReadyState> stateList()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
};

} // namespace F2::testing
