#include "updater/update-service/updater/server/MessageClient.h"

MessageClient::MessageClient(std::shared_ptr<F2::io::LocalSocket> socket) : LocalSocketClient(std::move(socket))
{
    m_parser.setMessageHandler([this](const Message& message) { processMessage(message); });
}

bool MessageClient::sendMessage(const Message& message)
{
    const std::string frame = message.pack();
    return send(frame) == static_cast<std::int64_t>(frame.size());
}

void MessageClient::processData(const std::string& bytes)
{
    m_parser.parseMessage(bytes.data(), bytes.data() + bytes.size());
}

void MessageClient::processMessage(const Message& message)
{
    if (messageHandler)
        messageHandler(message);
}
