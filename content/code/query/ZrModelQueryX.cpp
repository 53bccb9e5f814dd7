#include "query/ZrModelQueryX.h"

#include <utility>

#include "f2/core/messaging/MVMessageQueueImpl.h"

namespace F2 {

ZrModelQueryX::ZrModelQueryX(std::shared_ptr<MVMessageQueueImpl> queue) : m_queue(std::move(queue)) {}

ZrModelQueryX::~ZrModelQueryX() = default;

} // namespace F2
