#pragma once

#include <memory>

namespace F2 {

class MVMessageQueueImpl;

// The hub through which components send server commands; built over the main bus queue.
class ZrModelCommandX {
public:
    explicit ZrModelCommandX(std::shared_ptr<MVMessageQueueImpl> queue);
    ~ZrModelCommandX();
    ZrModelCommandX(const ZrModelCommandX&) = delete;
    ZrModelCommandX& operator=(const ZrModelCommandX&) = delete;

    const std::shared_ptr<MVMessageQueueImpl>& getMessageQueue() const { return m_queue; }

private:
    std::shared_ptr<MVMessageQueueImpl> m_queue;
};

} // namespace F2
