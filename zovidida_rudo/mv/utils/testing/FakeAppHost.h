#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mv/utils/MVAppHost.h"

namespace F2::testing {

// An in-memory host: data-directory files and resources are maps, and resource requests are
// recorded. Install it with ScopedAppHost.
class FakeAppHost : public IAppHost {
public:
    std::string loadTextFromDisk(const std::string& name) override;
    bool saveTextToDisk(const std::string& name, const std::string& text) override;
    std::string loadResourceText(const std::string& name) override;
    std::vector<LangInfo> getLangsList() override;
    std::unique_ptr<IThaiWordCutter> createThaiWordCutter() override;

    void setDiskFile(const std::string& name, std::string text);
    std::string diskFile(const std::string& name) const;
    void setResource(const std::string& name, std::string text);
    void setLangsList(std::vector<LangInfo> languages);
    // With a separator between every two Thai characters, so its work is visible.
    void setThaiCutterAvailable(bool available);
    void setSaveFails(bool fails);

    std::vector<std::string> resourceRequests() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_disk;
    std::map<std::string, std::string> m_resources;
    std::vector<LangInfo> m_languages;
    bool m_thaiCutter = false;
    bool m_saveFails = false;
    std::vector<std::string> m_resourceRequests;
};

// Installs a host for the scope and restores the empty one afterwards.
class ScopedAppHost {
public:
    explicit ScopedAppHost(std::shared_ptr<IAppHost> host) { SetAppHost(std::move(host)); }
    ~ScopedAppHost() { SetAppHost(nullptr); }
    ScopedAppHost(const ScopedAppHost&) = delete;
    ScopedAppHost& operator=(const ScopedAppHost&) = delete;
};

} // namespace F2::testing
