#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "f2/renderer/fonts/FontTypes.h"
#include "mv/data/MVDataSource.h"

namespace F2 {

// What fonts need of the platform core: the resource archive, files of the data folder and
// the fallback fonts of a weight family. The platform core installs one at start-up; until
// then resources come from the process resource loader and there are no files and no
// fallbacks.
//
// Threads: the frame thread.
class IFontPlatform {
public:
    virtual ~IFontPlatform() = default;
    virtual bool checkResource(const std::string& name) const = 0;
    virtual std::shared_ptr<MVDataSource> loadResource(const std::string& name) const = 0;
    // A file of the data folder by its plain name.
    virtual std::shared_ptr<MVDataSource> getFileStream(const std::string& name) const = 0;
    virtual bool saveToDisk(const std::string& name, const void* data, std::size_t size) const = 0;
    // Adds the family's fallbacks; entries already present stay.
    virtual void getFallbackFonts(FallbackFontFamily family, FallbackFonts& fonts) = 0;
};

// Not owned; null restores the default answers.
void SetFontPlatform(IFontPlatform* platform);
// Never null.
IFontPlatform* GetFontPlatform();

// A whole resource as text; empty when absent.
std::string LoadFontResourceText(const std::string& name);

} // namespace F2
