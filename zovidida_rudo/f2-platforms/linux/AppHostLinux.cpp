#include "f2-platforms/linux/AppHostLinux.h"

#include <mutex>

#include "f2-platforms/linux/AppCoreLinux.h"
#include "f2/renderer/fonts/ThaiCutter.h"
#include "mv/utils/log/Logger.h"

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

std::unique_ptr<IThaiWordCutter> AppHostLinux::createThaiWordCutter()
{
    static const std::string name = "thaidictionary.txt";
    std::shared_lock<std::shared_mutex> guard(m_mutex);
    if (!m_core || !m_core->getResourceLoader())
        return nullptr;
    if (!m_core->checkResource(name)) {
        GetLogger()->error("File not exists: {}", name);
        return nullptr;
    }
    const std::string text = m_core->getResourceLoader()->loadResourceAs<std::string>(name);
    if (text.empty()) {
        GetLogger()->error("Thai words list file is empty: {}", name);
        return nullptr;
    }
    auto cutter = std::make_unique<ThaiCutter>();
    cutter->addWordsFromText(text);
    return cutter;
}

} // namespace F2
