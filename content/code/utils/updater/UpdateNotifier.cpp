#include "utils/updater/UpdateNotifier.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <regex>

#include "controllers/ApplicationZr.h"
#include "controllers/configuration/ZrAppConfig.h"
#include "f2/core/AppCoreCommon.h"
#include "f2/core/UpdateSystem.h"
#include "mv/io/File.h"
#include "mv/io/FileVersionInfo.h"
#include "mv/io/Path.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/Timer.h"
#include "mv/utils/log/Logger.h"
#include "updater/update-service/updater/server/MessageClient.h"
#include "utils/updater/MVGlobalTasks.h"
#include "utils/updater/UpdateManager.h"
#include "utils/updater/UpdateTaskLauncher.h"

using namespace std::chrono_literals;

namespace {

const char* const AcceptNormalTask = "accept-normal-update";
// How long a send waits for a service that stopped reading before the message is dropped;
// sends come from the frame thread, which must never stall for long.
constexpr int SendWaitMs = 250;
const char* const AcceptForceTask = "accept-force-update";

std::mutex g_executableMutex;
std::string g_executablePath;

std::string dotsToUnderscores(std::string text)
{
    for (auto& c : text) {
        if (c == '.')
            c = '_';
    }
    return text;
}

// Runs on the frame thread one second after "update-not-found": the update controller, when
// the application and its main controller exist by then, goes back to "not updated".
void resetUpdateControllerState()
{
    auto* core = APPCORE;
    auto* application = core ? dynamic_cast<F2::ApplicationZr*>(core->getApplication()) : nullptr;
    if (!application)
        return;
    if (auto main = application->getMainController(); main && main->appUpdate)
        main->appUpdate->setState(F2::CAppUpdate::NOT_UPDATED);
}

} // namespace

class UpdateNotifier::UpdateNotifierPrivate : public MessageClient {
public:
    UpdateNotifierPrivate(UpdateNotifier* notifier, std::shared_ptr<F2::io::LocalSocket> socket)
        : MessageClient(std::move(socket)), m_notifier(notifier)
    {
        // No closed handler: a closed link shows as isConnected() false, and the manager's
        // next tick reconnects.
        auto& tasks = F2::MVGlobalTasks::instance();
        tasks.add(AcceptNormalTask, [this](const std::string&) { sendMessage(F2::UpdateAnswer::AcceptNormalUpdate); });
        tasks.add(AcceptForceTask, [this](const std::string&) { sendMessage(F2::UpdateAnswer::AcceptForceUpdate); });
        onConnected();
    }

    ~UpdateNotifierPrivate()
    {
        // Answers given after the link is gone are dropped. Re-registering waits for a task
        // running on another thread, so none can reach this object afterwards.
        auto& tasks = F2::MVGlobalTasks::instance();
        tasks.add(AcceptNormalTask, [](const std::string&) {});
        tasks.add(AcceptForceTask, [](const std::string&) {});
    }

    void onConnected();
    void processMessage(const Message& message) override;
    static std::string getUpdateUrl();

private:
    UpdateNotifier* m_notifier;
};

void UpdateNotifier::UpdateNotifierPrivate::onConnected()
{
    const auto path = UpdateNotifier::executablePath();
    if (!F2::io::File::isExists(path)) {
        const int error = errno;
        F2::GetLogger()->error("Updater: unexpected error occurred while obtaining own executable path: {}. {}", path,
                               std::strerror(error));
        return;
    }
    const F2::io::FileVersionInfo info(path);
    const auto productVersion = info.productVersion();
    static const std::regex versionPattern(R"(\d+\.\d+\.\d+)");
    if (!std::regex_search(productVersion, versionPattern)) {
        const int error = errno;
        F2::GetLogger()->error("Updater: can't extract product version info for {}. {}", path, std::strerror(error));
        return;
    }
    F2::GetLogger()->error("Check update for '{}', version {}", path, productVersion);
    const auto version = dotsToUnderscores(productVersion);

    const auto* manager = m_notifier->getManager();
    Message hello(F2::UpdateAnswer::HelloString);
    hello.addParameter("version", version);
    hello.addParameter("bundle", info.applicationDirectory());
    hello.addParameter("application-path", info.executablePath());
    hello.addParameter("application-dir", info.packagePath());
    hello.addParameter("file-filter", F2::ServerInfo::fileFilter());
    hello.addParameter("exe-name", info.executableName());
    hello.addParameter("user-id", std::to_string(manager ? manager->getUserId() : 0));
    hello.addParameter("update-source", getUpdateUrl());
    hello.addParameter("gatewayapi-url", ZrAppConfig::gatewayApiHostHame);
    hello.addParameter("analytics-url", ZrAppConfig::analyticsHostName);
    hello.addParameter("proxy-server", ZrAppConfig::getProxyServerSettings());
    if (!ZrAppConfig::versionToUpdate.empty()) {
        hello.addParameter("target-version", dotsToUnderscores(ZrAppConfig::versionToUpdate));
        hello.addParameter("source-version", version);
    }
    if (!sendMessage(hello))
        F2::GetLogger()->error("Updater: the update service takes no messages; hello dropped");
}

void UpdateNotifier::UpdateNotifierPrivate::processMessage(const Message& message)
{
    // This runs on the socket's poll thread: nothing here touches frame-thread state.
    using State = UpdateManager::State;
    auto* manager = m_notifier->getManager();
    auto post = [manager](State state) {
        if (manager)
            manager->postState(state);
    };
    const auto& name = message.type();
    if (name == F2::UpdateCommand::ReadyString) {
        F2::GetLogger()->error("Updater: update completed successfully");
        m_notifier->setReadyToUpdate();
        post(State::Ready);
    } else if (name == F2::UpdateCommand::RestartAfterDisconnectString) {
        m_notifier->setNeedRestart();
    } else if (name == F2::UpdateCommand::InstallForceString) {
        post(State::InstallForce);
    } else if (name == F2::UpdateCommand::ReinstallString) {
        post(State::Reinstall);
    } else if (name == F2::UpdateCommand::RingOffString) {
        post(State::RingOff);
    } else if (name == F2::UpdateCommand::UpdateFoundString) {
        post(State::UpdateFound);
    } else if (name == F2::UpdateCommand::UpdateFailedString) {
        F2::GetLogger()->error("Updater: Download update failed");
    } else if (name == F2::UpdateCommand::UpdateNotFoundString) {
        F2::Timer::singleShot(1000ms, resetUpdateControllerState);
    } else if (name == F2::UpdateCommand::ForceUpdateReadyString) {
        post(State::ForceUpdateReady);
    }
}

std::string UpdateNotifier::UpdateNotifierPrivate::getUpdateUrl()
{
    const std::string& url = ZrAppConfig::updatesUrl;
    const auto scheme = url.find("://");
    std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    if (url.compare(start, 8, "updates.") == 0)
        start += 8;
    const auto slash = url.find('/', start);
    if (start == 0 && slash == std::string::npos)
        return url;
    return url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
}

UpdateNotifier::UpdateNotifier(UpdateManager* manager) : m_manager(manager) {}

UpdateNotifier::~UpdateNotifier()
{
    disconnect();
}

bool UpdateNotifier::connectToServer(const std::string& path)
{
    auto socket = std::make_shared<F2::io::LocalSocket>();
    const bool connected = !path.empty() && socket->connectToServer(path);
    F2::GetLogger()->debug("Updater: try to connect with service: {}", connected);
    if (connected)
        setSocket(std::move(socket));
    return connected;
}

void UpdateNotifier::setSocket(std::shared_ptr<F2::io::LocalSocket> socket)
{
    disconnect();
    if (!socket)
        return;
    socket->setWriteTimeout(SendWaitMs);
    d = std::make_unique<UpdateNotifierPrivate>(this, std::move(socket));
}

bool UpdateNotifier::isConnected() const
{
    return d && !d->isDisconnected();
}

void UpdateNotifier::disconnect()
{
    if (!d)
        return;
    // Closing joins the poll thread, so no command is still being handled when d goes.
    d->socket()->close();
    d.reset();
}

void UpdateNotifier::ping()
{
    if (d)
        d->onConnected();
}

void UpdateNotifier::sendParameter(const std::string& name, const std::string& value)
{
    if (!d)
        return;
    Message parameter(F2::UpdateAnswer::UpdateParameterString);
    parameter.addParameter(name, F2::MVStringUtils::base64Encode(value));
    if (!d->sendMessage(parameter))
        F2::GetLogger()->error("Updater: the update service takes no messages; parameter '{}' dropped", name);
}

void UpdateNotifier::setNeedRestart()
{
    // A repeated request must not relaunch the client twice.
    if (m_needRestart.exchange(true))
        return;
    auto* core = APPCORE;
    if (!core) {
        F2::GetLogger()->error("Updater: restart requested, but there is no platform core");
        return;
    }
    F2::connection_manager::connect(core->frameEndConnections, core->frameEndSignal, [] {
        if (auto* current = APPCORE)
            current->restartApplication(std::string());
    });
}

bool UpdateNotifier::runUpdaterTask()
{
    const auto task = F2::io::Path::makePath(F2::io::Path::parentPath(executablePath()), F2::ServerInfo::updateTaskName);
    if (!F2::io::File::isExists(task)) {
        F2::GetLogger()->warn("Updater: update task is not exists!");
        return false;
    }
    return F2::UpdateTaskLauncher::instance().launch(F2::io::Path::normalizePath(task));
}

void UpdateNotifier::setExecutablePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_executableMutex);
    g_executablePath = path;
}

std::string UpdateNotifier::executablePath()
{
    {
        std::lock_guard<std::mutex> lock(g_executableMutex);
        if (!g_executablePath.empty())
            return g_executablePath;
    }
    return F2::io::Path::executablePath();
}
