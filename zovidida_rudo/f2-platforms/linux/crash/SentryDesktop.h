#pragma once

#include <string>
#include <thread>

#include "f2-platforms/linux/crash/ISentry.h"

namespace F2 {

// Crash reports written by a signal handler on an alternate stack, one file per crash in the
// database folder; files left by earlier runs are uploaded at launch when an address is set.
class SentryDesktop final : public ISentry {
public:
    static SentryDesktop& instance();

    SentryDesktop() = default;
    ~SentryDesktop() override;
    SentryDesktop(const SentryDesktop&) = delete;
    SentryDesktop& operator=(const SentryDesktop&) = delete;

    void setUrl(const std::string& url) override { m_url = url; }
    void setDbPath(const std::string& dir) override { m_dbPath = dir + ".sentry-native"; }
    void setAppPath(const std::string& dir) override { m_appPath = dir; }
    void setAppVersion(const std::string& version) override { m_version = version; }
    void setEnvironment(Environment environment) override { m_environment = environment; }
    bool launch() override;

    const std::string& databasePath() const { return m_dbPath; }

    static const char* environmentName(Environment environment);
    // Reports leave the machine only over verified TLS.
    static bool isUploadAddress(const std::string& url);
    // The report with a function name after each frame, looked up in the module files the
    // report names (the handler itself writes only addresses and module offsets).
    static std::string symbolize(const std::string& report);
    // Sends every report in the database folder to the address, removing those accepted; the
    // number sent.
    static int uploadReports(const std::string& dbPath, const std::string& url);

private:
    std::string m_url;
    std::string m_dbPath;
    std::string m_appPath;
    std::string m_version;
    Environment m_environment = Production;
    std::thread m_uploader;
};

} // namespace F2
