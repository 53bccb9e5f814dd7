#pragma once

#include <functional>
#include <memory>

#include "updater/update-service/updater/server/LocalSocketClient.h"
#include "updater/update-service/updater/server/UpdaterProtocolParser.h"

// A socket seen as a channel of messages. Received messages reach processMessage on the
// socket's poll thread, never the frame thread.
class MessageClient : public LocalSocketClient {
public:
    explicit MessageClient(std::shared_ptr<F2::io::LocalSocket> socket);

    // Writes the message as one whole frame; false when it could not be written (the
    // socket logs why, and a frame cut short ends the connection).
    bool sendMessage(const Message& message);

    void processData(const std::string& bytes) override;
    // Runs messageHandler; subclasses override it.
    virtual void processMessage(const Message& message);

    UpdaterProtocolParser& parser() { return m_parser; }

    std::function<void(const Message&)> messageHandler;

private:
    UpdaterProtocolParser m_parser;
};
