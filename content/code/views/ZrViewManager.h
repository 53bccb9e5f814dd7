#pragma once

#include <memory>
#include <mutex>

namespace F2 {

class ViewMain;

// The application's views; the main controller installs the main view.
class ZrViewManager {
public:
    static ZrViewManager& instance();

    std::shared_ptr<ViewMain> getViewMain() const;
    void setViewMain(std::shared_ptr<ViewMain> view);

private:
    mutable std::mutex m_lock;
    std::shared_ptr<ViewMain> m_main;
};

} // namespace F2
