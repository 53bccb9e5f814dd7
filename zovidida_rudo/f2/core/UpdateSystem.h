#pragma once

#include <string>

#include "updater/update-service/updater/misc/Message.h"

// Names shared by the client and the update service. The Message constants have no
// parameters and are built during static initialisation.
namespace F2 {

namespace UpdateSystem {
// The update service's socket: its name in the user's private runtime directory (empty when
// no such directory is available).
std::string socketPath();
} // namespace UpdateSystem

namespace ServerInfo {
// Bundle-relative paths the service must leave alone, sent as "file-filter".
std::string fileFilter();
// The update task's file name, next to the client's executable.
extern const std::string updateTaskName;
} // namespace ServerInfo

namespace UpdateCommand {
extern const std::string ReadyString;
extern const std::string RestartAfterDisconnectString;
extern const std::string InstallForceString;
extern const std::string ReinstallString;
extern const std::string FinishedString;
extern const std::string RingOffString;
extern const std::string UpdateFailedString;
extern const std::string UpdateFoundString;
extern const std::string UpdateNotFoundString;
extern const std::string ForceUpdateReadyString;

extern const Message RestartAfterDisconnect;
extern const Message InstallForce;
extern const Message Reinstall;
extern const Message Ready;
extern const Message Finished;
extern const Message RingOff;
extern const Message UpdateFailed;
extern const Message UpdateFound;
extern const Message UpdateNotFound;
extern const Message ForceUpdateReady;
} // namespace UpdateCommand

namespace UpdateAnswer {
extern const Message AcceptNormalUpdate;
extern const Message AcceptForceUpdate;
extern const Message Bay;
extern const Message Hello;
extern const Message RestartAfterUpdate;
extern const std::string HelloString;
extern const std::string UpdateParameterString;
extern const std::string AnalyticEventString;
} // namespace UpdateAnswer

namespace ClientInfo {
// Parameter names of "update-parameter".
extern const std::string ProxyServerParameter;
extern const std::string UserIdParameter;
} // namespace ClientInfo

} // namespace F2
