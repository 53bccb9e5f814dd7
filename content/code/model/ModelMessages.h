#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mv/utils/MVMessageData.h"

namespace F2 {

struct NetworkTrafficEvent;

// Seconds since the epoch, "_", and a non-negative pseudo-random number, both in decimal.
// Threads: any; the generator is one process-wide engine behind a lock.
std::string generateRequestId();

// A request sent over the WebSocket.
std::shared_ptr<MVMessageData> toMsg(const std::string& name, const std::string& data,
                                     const std::string& responseName, int32_t responseTimeout);
// A request to the socket API server; the answer comes back as name + "_result".
std::shared_ptr<MVMessageData> toApiMsg(const std::string& name, const std::string& data,
                                        const std::string& destination);
// An HTTPS request: the recipient is the whole URL, base address followed by the path.
std::shared_ptr<MVMessageData> toHttpsMsg(const std::string& path, const std::string& body,
                                          const std::string& baseAddress, const MVMessageData::Arguments& headers);
// A reply or pushed message for the model cache; keeps the traffic record it is given.
std::shared_ptr<MVMessageData> toLocalMsg(const std::string& name, const std::string& data, const std::string& id,
                                          uint32_t code, const MVMessageData::Arguments& arguments = {},
                                          std::shared_ptr<NetworkTrafficEvent> responseEvent = {});

} // namespace F2
