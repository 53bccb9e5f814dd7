#pragma once

#include <memory>
#include <string>
#include <vector>

namespace F2 {

// Thai word segmentation by dictionary, supplied by the font subsystem.
class IThaiWordCutter {
public:
    virtual ~IThaiWordCutter() = default;
    // The text with separator inserted between the Thai words the dictionary finds.
    virtual std::u32string addWordBreaks(const std::u32string& text, char32_t separator) = 0;
    virtual std::string addWordBreaksUtf8(const std::string& text, char32_t separator) = 0;
};

// What the configuration and translation stores need of the platform core and its
// services, which sit above this library. The platform core installs its host at start-up
// with SetAppHost; until then a host that has nothing answers (no files, no resources, no
// languages), so the stores stay empty rather than fail.
//
// Calls may come from any thread; an implementation must be safe for that.
class IAppHost {
public:
    // One language the translations service obtained from the platform.
    struct LangInfo {
        std::string name;        // language code: "en"
        std::string locale_name; // locale with region: "en_US"
        std::string title;       // display name: "English"
    };

    virtual ~IAppHost() = default;

    // A file of the application data directory, whole; empty when it does not exist.
    virtual std::string loadTextFromDisk(const std::string& name) = 0;
    // Replaces a file of the application data directory; false when the write failed.
    virtual bool saveTextToDisk(const std::string& name, const std::string& text) = 0;
    // A resource read through the process resource loader; empty when no resolver has it.
    virtual std::string loadResourceText(const std::string& name) = 0;
    // The translations service's language list; empty when the service is missing or the
    // list has not arrived.
    virtual std::vector<LangInfo> getLangsList() = 0;
    // A cutter with the resource "thaidictionary.txt" loaded, or null when there is none.
    virtual std::unique_ptr<IThaiWordCutter> createThaiWordCutter() = 0;
};

// Installs the process host; null restores the empty one.
void SetAppHost(std::shared_ptr<IAppHost> host);
// Never null.
std::shared_ptr<IAppHost> GetAppHost();

} // namespace F2
