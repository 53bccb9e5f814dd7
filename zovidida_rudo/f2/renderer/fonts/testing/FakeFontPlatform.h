#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "f2/renderer/fonts/FontPlatform.h"

namespace F2::testing {

// Resources and data-folder files held in memory, and the fallbacks tests give each family.
class FakeFontPlatform : public IFontPlatform {
public:
    bool checkResource(const std::string& name) const override { return resources.count(name) != 0; }
    std::shared_ptr<MVDataSource> loadResource(const std::string& name) const override;
    std::shared_ptr<MVDataSource> getFileStream(const std::string& name) const override;
    bool saveToDisk(const std::string& name, const void* data, std::size_t size) const override;
    void getFallbackFonts(FallbackFontFamily family, FallbackFonts& fonts) override;

    // A resource factory over a held resource, as the archive gives them.
    std::shared_ptr<MVDataSourceFactory> resourceFactory(const std::string& name) const;

    std::map<std::string, std::string> resources;
    std::map<std::string, std::string> files;
    mutable std::vector<std::string> fileRequests;
    mutable std::map<std::string, std::string> saved;
    std::map<FallbackFontFamily, FallbackFonts> fallbacks;
    std::vector<FallbackFontFamily> familiesAsked;
};

// The whole file, or empty.
std::string ReadFileBytes(const std::string& path);
// A font of the Debian packages the tests use ("NotoSans-Regular.ttf").
std::string NotoFontPath(const std::string& fileName);

// Installs the platform for a test's life.
class ScopedFontPlatform {
public:
    explicit ScopedFontPlatform(IFontPlatform* platform) { SetFontPlatform(platform); }
    ~ScopedFontPlatform() { SetFontPlatform(nullptr); }
};

} // namespace F2::testing
