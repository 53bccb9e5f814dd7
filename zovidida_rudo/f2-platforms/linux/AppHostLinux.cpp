#include "f2-platforms/linux/AppHostLinux.h"

#include <mutex>

#include "f2-platforms/linux/AppCoreLinux.h"

namespace F2 {

void AppHostLinux::detach()
{
    std::unique_lock<std::shared_mutex> guard(m_mutex);
    m_core = nullptr;
}

std::string AppHostLinux::loadTextFromDisk(const std::string& name)
{
    std::shared_lock<std::shared_mutex> guard(m_mutex);
    return m_core ? m_core->loadTextFromDisk(name) : std::string();
}

bool AppHostLinux::saveTextToDisk(const std::string& name, const std::string& text)
{
    std::shared_lock<std::shared_mutex> guard(m_mutex);
    return m_core && m_core->saveTextToDisk(name, text);
}

std::string AppHostLinux::loadResourceText(const std::string& name)
{
    std::shared_lock<std::shared_mutex> guard(m_mutex);
    if (!m_core || !m_core->getResourceLoader())
        return {};
    return m_core->getResourceLoader()->loadResourceAs<std::string>(name);
}

} // namespace F2
