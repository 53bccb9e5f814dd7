#include "mv/utils/testing/FakeAppHost.h"

namespace F2::testing {

namespace {

bool isThai(char32_t c)
{
    return c >= 0x0E00 && c <= 0x0E7F;
}

class EveryCharacterCutter : public IThaiWordCutter {
public:
    std::u32string addWordBreaks(const std::u32string& text, char32_t separator) override
    {
        std::u32string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i > 0 && isThai(text[i - 1]) && isThai(text[i]))
                out += separator;
            out += text[i];
        }
        return out;
    }

    std::string addWordBreaksUtf8(const std::string& text, char32_t) override { return "utf8:" + text; }
};

} // namespace

std::string FakeAppHost::loadTextFromDisk(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_disk.find(name);
    return found == m_disk.end() ? std::string() : found->second;
}

bool FakeAppHost::saveTextToDisk(const std::string& name, const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_saveFails)
        return false;
    m_disk[name] = text;
    return true;
}

std::string FakeAppHost::loadResourceText(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resourceRequests.push_back(name);
    const auto found = m_resources.find(name);
    return found == m_resources.end() ? std::string() : found->second;
}

std::vector<IAppHost::LangInfo> FakeAppHost::getLangsList()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_languages;
}

std::unique_ptr<IThaiWordCutter> FakeAppHost::createThaiWordCutter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thaiCutter)
        return nullptr;
    return std::make_unique<EveryCharacterCutter>();
}

void FakeAppHost::setDiskFile(const std::string& name, std::string text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_disk[name] = std::move(text);
}

std::string FakeAppHost::diskFile(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_disk.find(name);
    return found == m_disk.end() ? std::string() : found->second;
}

void FakeAppHost::setResource(const std::string& name, std::string text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resources[name] = std::move(text);
}

void FakeAppHost::setLangsList(std::vector<LangInfo> languages)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_languages = std::move(languages);
}

void FakeAppHost::setThaiCutterAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_thaiCutter = available;
}

void FakeAppHost::setSaveFails(bool fails)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_saveFails = fails;
}

std::vector<std::string> FakeAppHost::resourceRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_resourceRequests;
}

} // namespace F2::testing
