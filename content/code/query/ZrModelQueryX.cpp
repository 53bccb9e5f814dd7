#include "query/ZrModelQueryX.h"

#include <utility>

#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "model/ZrActive.h"

namespace F2 {

ZrModelQueryX::ZrModelQueryX(std::shared_ptr<MVMessageQueueImpl> queue) : m_queue(std::move(queue)) {}

ZrModelQueryX::~ZrModelQueryX() = default;

bool ZrModelQueryX::hasOptionExpirationType(const ZrOptionData& option, ZrExpTimeType type)
{
    const auto hasTitle = [&option](const char* title) {
        for (const auto& entry : option.specialExpirations) {
            if (entry.second == title)
                return true;
        }
        return false;
    };
    switch (type) {
    case ZrExpTimeType::NONE:
        return true;
    case ZrExpTimeType::T1M:
        return option.expTime == 60;
    case ZrExpTimeType::T15M:
        return option.expTime == 900;
    case ZrExpTimeType::T1H:
        return option.expTime == 900 && option.count > 3;
    case ZrExpTimeType::T24H:
        return hasTitle("desktop.End of day");
    case ZrExpTimeType::T7D:
        return hasTitle("desktop.End of week");
    case ZrExpTimeType::T30D:
        return hasTitle("desktop.End of month");
    default:
        return false;
    }
}

} // namespace F2
