#pragma once

#include <memory>
#include <mutex>

#include "controllers/CMain.h"
#include "f2/core/IApplication.h"

namespace F2 {

// The program's application object. Other components reach the main controller through
// AppCoreCommon::getApplication and copy its shared pointer; it is empty until created.
class ApplicationZr : public IApplication {
public:
    std::shared_ptr<CMain> getMainController() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_main;
    }
    void setMainController(std::shared_ptr<CMain> main)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_main = std::move(main);
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<CMain> m_main;
};

} // namespace F2
