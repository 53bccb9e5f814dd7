#include "command/ZrCommand.h"

#include "mv/utils/log/Logger.h"

namespace F2 {

void ZrCommand::attachSendingFunctions(std::vector<SendingFunction> functions)
{
    SendingFunction* const slots[] = {&forwardToSocket, &sendToCache, &sendToHttps, &sendToSocket, &sendToRest};
    const size_t count = std::min(functions.size(), std::size(slots));
    for (size_t i = 0; i < count; ++i)
        *slots[i] = functions[i];
    if (count < std::size(slots))
        GetLogger()->error("Command builder: {} of {} sending functions attached", count, std::size(slots));
}

void ZrCommand::send(Channel channel, std::shared_ptr<MVMessageData> record)
{
    static constexpr const char* names[] = {"forwardToSocket", "sendToCache", "sendToSocket", "sendToHttps",
                                            "sendToRest"};
    SendingFunction* const functions[] = {&forwardToSocket, &sendToCache, &sendToSocket, &sendToHttps, &sendToRest};
    const auto index = static_cast<size_t>(channel);
    if (*functions[index]) {
        (*functions[index])(std::move(record));
        return;
    }
    if (!m_missingLogged[index].exchange(true))
        GetLogger()->error("Command builder: {} is not attached, \"{}\" dropped", names[index],
                           record ? record->name : std::string());
}

} // namespace F2
