#include <map>
#include <utility>

#include "views/ViewMain.h"
#include "views/ZrViewManager.h"
#include "views/ZrViewWidgetHintPanel.h"

namespace F2 {

float ViewMain::getElementWidth(std::string_view name) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_widths.find(name);
    return found == m_widths.end() ? 0.0f : found->second;
}

void ViewMain::setElementWidth(const std::string& name, float width)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_widths[name] = width;
}

ZrViewManager& ZrViewManager::instance()
{
    static ZrViewManager manager;
    return manager;
}

std::shared_ptr<ViewMain> ZrViewManager::getViewMain() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_main;
}

void ZrViewManager::setViewMain(std::shared_ptr<ViewMain> view)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_main = std::move(view);
}

namespace {
std::mutex g_widgetLock;
std::map<std::pair<ZrWidgetType, bool>, std::shared_ptr<const ZrWidgetInfo>>& widgetTable()
{
    static std::map<std::pair<ZrWidgetType, bool>, std::shared_ptr<const ZrWidgetInfo>> table;
    return table;
}
} // namespace

std::shared_ptr<const ZrWidgetInfo> ZrViewWidgetHintPanel::getWidgetInfo(ZrWidgetType widget, bool flag)
{
    std::lock_guard<std::mutex> lock(g_widgetLock);
    const auto found = widgetTable().find({widget, flag});
    return found == widgetTable().end() ? nullptr : found->second;
}

void ZrViewWidgetHintPanel::setWidgetInfo(ZrWidgetType widget, bool flag, std::shared_ptr<const ZrWidgetInfo> info)
{
    std::lock_guard<std::mutex> lock(g_widgetLock);
    widgetTable()[{widget, flag}] = std::move(info);
}

void ZrViewWidgetHintPanel::clear()
{
    std::lock_guard<std::mutex> lock(g_widgetLock);
    widgetTable().clear();
}

} // namespace F2
