#include <mutex>

#include "f2-platforms/linux/AppCoreLinux.h"
#include "f2-platforms/linux/LinuxFontsProvider.h"
#include "f2/renderer/fonts/FontPlatform.h"
#include "mv/data/MVFileStore.h"

namespace F2 {

namespace {

LinuxFontsProvider& systemFonts()
{
    static std::once_flag once;
    static std::unique_ptr<LinuxFontsProvider> provider;
    std::call_once(once, [] { provider = std::make_unique<LinuxFontsProvider>(); });
    return *provider;
}

} // namespace

// The fonts' way to this core.
class AppCoreLinux::FontPlatform : public IFontPlatform {
public:
    explicit FontPlatform(AppCoreLinux* core) : m_core(core) {}
    bool checkResource(const std::string& name) const override
    {
        return m_core->getResourceLoader() != nullptr && m_core->getResourceLoader()->hasResource(name);
    }
    std::shared_ptr<MVDataSource> loadResource(const std::string& name) const override
    {
        return m_core->getResourceLoader() != nullptr ? m_core->getResourceLoader()->loadResource(name) : nullptr;
    }
    std::shared_ptr<MVDataSource> getFileStream(const std::string& name) const override
    {
        return m_core->getFileStream(name);
    }
    bool saveToDisk(const std::string& name, const void* data, std::size_t size) const override
    {
        return m_core->saveToDisk(name, data, size);
    }
    void getFallbackFonts(FallbackFontFamily family, FallbackFonts& fonts) override
    {
        m_core->getFallbackFonts(family, fonts);
    }

private:
    AppCoreLinux* m_core;
};

void AppCoreLinux::installFontPlatform()
{
    m_fontPlatform = std::make_unique<FontPlatform>(this);
    SetFontPlatform(m_fontPlatform.get());
}

void AppCoreLinux::removeFontPlatform()
{
    if (GetFontPlatform() == m_fontPlatform.get())
        SetFontPlatform(nullptr);
    m_fontPlatform.reset();
}

void AppCoreLinux::getFallbackFonts(FallbackFontFamily family, FallbackFonts& fonts)
{
    getFallbackFonts(systemFonts(), family, fonts);
}

void AppCoreLinux::getFallbackFonts(const LinuxFontsProvider& provider, FallbackFontFamily family,
                                    FallbackFonts& fonts)
{
    fonts.defaultFont = provider.getFont(family, std::string());
    for (const char* key : {"ko_KO", "zh_CN"})
        if (auto font = provider.getFont(family, key))
            fonts.localeFonts.emplace(key, std::move(font));
    const bool bold = family == FallbackFontFamily::Bold;
    const std::pair<const char*, const char*> archive[] = {
        {"th_TH", "NotoSansThai"}, {"hi_IN", "NotoSansDevanagari"}, {"bn_BD", "NotoSansBengali"}, {"ar_KW", "NotoSansArabic"}};
    for (const auto& [key, face] : archive) {
        const std::string item = std::string(face) + (bold ? "-Bold.ttf" : "-Regular.ttf");
        if (m_archive && m_archive->hasItem(item))
            fonts.localeFonts.emplace(key, m_archive->createResourceFactory(item));
    }
    fonts.localeFonts.emplace("emoji", std::make_shared<MVRasterFontFactory>("emoji"));
}

} // namespace F2
