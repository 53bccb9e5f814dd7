#include "f2/core/UpdateSystem.h"

#include "updater/update-service/updater/UpdateServiceSocket.h"

namespace F2 {

std::string UpdateSystem::socketPath()
{
    return UpdateServiceSocket::path();
}

std::string ServerInfo::fileFilter()
{
    return "/Contents/Frameworks/libEGL.dylib,/Contents/Frameworks/libEGL.dylib";
}

const std::string ServerInfo::updateTaskName = "KestrelUpdateTask";

// The texts come first in this file so the messages below are built from initialised strings.
const std::string UpdateCommand::ReadyString = "update-ready";
const std::string UpdateCommand::RestartAfterDisconnectString = "update-restart-after-disconnect";
const std::string UpdateCommand::InstallForceString = "update-force";
const std::string UpdateCommand::ReinstallString = "update-reinstall";
const std::string UpdateCommand::FinishedString = "update-finished";
const std::string UpdateCommand::RingOffString = "update-close";
const std::string UpdateCommand::UpdateFailedString = "update-failed";
const std::string UpdateCommand::UpdateFoundString = "update-found";
const std::string UpdateCommand::UpdateNotFoundString = "update-not-found";
const std::string UpdateCommand::ForceUpdateReadyString = "update-force-ready";

const Message UpdateCommand::RestartAfterDisconnect(RestartAfterDisconnectString);
const Message UpdateCommand::InstallForce(InstallForceString);
const Message UpdateCommand::Reinstall(ReinstallString);
const Message UpdateCommand::Ready(ReadyString);
const Message UpdateCommand::Finished(FinishedString);
const Message UpdateCommand::RingOff(RingOffString);
const Message UpdateCommand::UpdateFailed(UpdateFailedString);
const Message UpdateCommand::UpdateFound(UpdateFoundString);
const Message UpdateCommand::UpdateNotFound(UpdateNotFoundString);
const Message UpdateCommand::ForceUpdateReady(ForceUpdateReadyString);

const std::string UpdateAnswer::HelloString = "hello";
const std::string UpdateAnswer::UpdateParameterString = "update-parameter";
const std::string UpdateAnswer::AnalyticEventString = "analytic-event";

const Message UpdateAnswer::AcceptNormalUpdate("accept-normal-update");
const Message UpdateAnswer::AcceptForceUpdate("accept-force-update");
const Message UpdateAnswer::Bay("bay");
const Message UpdateAnswer::Hello(HelloString);
const Message UpdateAnswer::RestartAfterUpdate("restart-after-update");

const std::string ClientInfo::ProxyServerParameter = "Proxy Server";
const std::string ClientInfo::UserIdParameter = "User Id";

} // namespace F2
