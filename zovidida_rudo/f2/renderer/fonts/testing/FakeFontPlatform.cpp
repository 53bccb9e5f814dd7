#include "f2/renderer/fonts/testing/FakeFontPlatform.h"

#include <fstream>
#include <iterator>

#include "mv/data/MVMemoryDataSource.h"

namespace F2::testing {

std::shared_ptr<MVDataSource> FakeFontPlatform::loadResource(const std::string& name) const
{
    const auto it = resources.find(name);
    if (it == resources.end())
        return nullptr;
    return std::make_shared<MVMemoryDataSource>(it->second.data(), it->second.size(), true);
}

std::shared_ptr<MVDataSource> FakeFontPlatform::getFileStream(const std::string& name) const
{
    fileRequests.push_back(name);
    const auto it = files.find(name);
    if (it == files.end())
        return nullptr;
    return std::make_shared<MVMemoryDataSource>(it->second.data(), it->second.size(), true);
}

bool FakeFontPlatform::saveToDisk(const std::string& name, const void* data, std::size_t size) const
{
    saved[name].assign(static_cast<const char*>(data), size);
    return true;
}

void FakeFontPlatform::getFallbackFonts(FallbackFontFamily family, FallbackFonts& fonts)
{
    familiesAsked.push_back(family);
    const auto it = fallbacks.find(family);
    if (it == fallbacks.end())
        return;
    if (!fonts.defaultFont)
        fonts.defaultFont = it->second.defaultFont;
    for (const auto& [key, factory] : it->second.localeFonts)
        fonts.localeFonts.emplace(key, factory);
}

std::shared_ptr<MVDataSourceFactory> FakeFontPlatform::resourceFactory(const std::string& name) const
{
    const auto it = resources.find(name);
    if (it == resources.end())
        return nullptr;
    return MVMemoryDataSource::CreateFactory(name, it->second.data(), it->second.size(), true);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string NotoFontPath(const std::string& fileName)
{
    return std::string(KESTREL_NOTO_DIR) + "/" + fileName;
}

} // namespace F2::testing
