#include "f2/renderer/fonts/FontPlatform.h"

#include "f2/core/ResourceLoader.h"

namespace F2 {

namespace {

// Resources through the process loader; no data folder and no fallbacks.
class DefaultFontPlatform : public IFontPlatform {
public:
    bool checkResource(const std::string& name) const override
    {
        const ResourceLoader* loader = GetResourceLoader();
        return loader != nullptr && loader->hasResource(name);
    }
    std::shared_ptr<MVDataSource> loadResource(const std::string& name) const override
    {
        const ResourceLoader* loader = GetResourceLoader();
        return loader != nullptr ? loader->loadResource(name) : nullptr;
    }
    std::shared_ptr<MVDataSource> getFileStream(const std::string&) const override { return nullptr; }
    bool saveToDisk(const std::string&, const void*, std::size_t) const override { return false; }
    void getFallbackFonts(FallbackFontFamily, FallbackFonts&) override {}
};

DefaultFontPlatform g_defaultPlatform;
IFontPlatform* g_platform = nullptr;

} // namespace

void SetFontPlatform(IFontPlatform* platform)
{
    g_platform = platform;
}

IFontPlatform* GetFontPlatform()
{
    return g_platform != nullptr ? g_platform : &g_defaultPlatform;
}

std::string LoadFontResourceText(const std::string& name)
{
    const auto source = GetFontPlatform()->loadResource(name);
    return source ? source->readAll<std::string>() : std::string();
}

} // namespace F2
