#pragma once

#include <memory>

#include "model/ZrExpiration.h"

namespace F2 {

class MVMessageQueueImpl;
struct ZrOptionData;

// The facade through which components read the client model; built over the main bus queue.
class ZrModelQueryX {
public:
    explicit ZrModelQueryX(std::shared_ptr<MVMessageQueueImpl> queue);
    ~ZrModelQueryX();
    ZrModelQueryX(const ZrModelQueryX&) = delete;
    ZrModelQueryX& operator=(const ZrModelQueryX&) = delete;

    const std::shared_ptr<MVMessageQueueImpl>& getMessageQueue() const { return m_queue; }

    // Whether the option offers expirations of the type: regular steps for the short types,
    // titled special expirations for end of day, week and month.
    static bool hasOptionExpirationType(const ZrOptionData& option, ZrExpTimeType type);

private:
    std::shared_ptr<MVMessageQueueImpl> m_queue;
};

} // namespace F2
