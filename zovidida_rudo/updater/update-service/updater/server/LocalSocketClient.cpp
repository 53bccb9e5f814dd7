#include "updater/update-service/updater/server/LocalSocketClient.h"

LocalSocketClient::LocalSocketClient(std::shared_ptr<F2::io::LocalSocket> socket) : m_socket(std::move(socket))
{
    m_socket->setReadyReadHandler([this] { socketReadyRead(); });
    m_socket->setClosedHandler([this] { socketClosed(); });
}

LocalSocketClient::~LocalSocketClient()
{
    // An owner that forgot to close the socket must not leave it calling into freed memory.
    m_socket->setReadyReadHandler(nullptr);
    m_socket->setClosedHandler(nullptr);
}

void LocalSocketClient::socketReadyRead()
{
    const std::string bytes = readAll();
    if (!bytes.empty())
        processData(bytes);
}

std::string LocalSocketClient::readAll()
{
    return m_socket->readAll().toStdString();
}

void LocalSocketClient::socketClosed()
{
    if (closedHandler)
        closedHandler();
}

std::int64_t LocalSocketClient::send(const std::string& bytes)
{
    return m_socket->send(bytes);
}

bool LocalSocketClient::isDisconnected() const
{
    return !m_socket->isOpen();
}
