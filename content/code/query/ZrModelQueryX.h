#pragma once

#include <memory>

namespace F2 {

class MVMessageQueueImpl;

// The facade through which components read the client model; built over the main bus queue.
class ZrModelQueryX {
public:
    explicit ZrModelQueryX(std::shared_ptr<MVMessageQueueImpl> queue);
    ~ZrModelQueryX();
    ZrModelQueryX(const ZrModelQueryX&) = delete;
    ZrModelQueryX& operator=(const ZrModelQueryX&) = delete;

    const std::shared_ptr<MVMessageQueueImpl>& getMessageQueue() const { return m_queue; }

private:
    std::shared_ptr<MVMessageQueueImpl> m_queue;
};

} // namespace F2
