#include "command/ZrModelCommandX.h"

#include <utility>

#include "f2/core/messaging/MVMessageQueueImpl.h"

namespace F2 {

ZrModelCommandX::ZrModelCommandX(std::shared_ptr<MVMessageQueueImpl> queue) : m_queue(std::move(queue)) {}

ZrModelCommandX::~ZrModelCommandX() = default;

} // namespace F2
