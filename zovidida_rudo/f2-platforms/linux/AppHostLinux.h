#pragma once

#include <shared_mutex>

#include "mv/utils/MVAppHost.h"

namespace F2 {

class AppCoreLinux;

// The translation and configuration stores' way to the platform core. The core detaches it
// before it goes away; a store still holding the host then gets the empty answers.
class AppHostLinux : public IAppHost {
public:
    explicit AppHostLinux(const AppCoreLinux* core) : m_core(core) {}

    void detach();

    std::string loadTextFromDisk(const std::string& name) override;
    bool saveTextToDisk(const std::string& name, const std::string& text) override;
    std::string loadResourceText(const std::string& name) override;
    // The translations service that answers this is not part of the platform core; until it
    // registers, there is nothing to give.
    std::vector<LangInfo> getLangsList() override { return {}; }
    // A cutter with the archive's "thaidictionary.txt"; null when the archive has no word list
    // or the core is gone.
    std::unique_ptr<IThaiWordCutter> createThaiWordCutter() override;

private:
    std::shared_mutex m_mutex;
    const AppCoreLinux* m_core;
};

} // namespace F2
