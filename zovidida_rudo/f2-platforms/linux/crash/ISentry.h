#pragma once

#include <string>

namespace F2 {

// The crash reporter as the client's start-up sees it.
class ISentry {
public:
    // Fixed to int: a stored number outside the list is a valid value that names production.
    enum Environment : int { Integration = 0, Production = 1, Sandbox = 2 };

    virtual ~ISentry() = default;

    // Where reports are sent; empty means they stay on disk.
    virtual void setUrl(const std::string& url) = 0;
    // The reports live in this directory followed by ".sentry-native".
    virtual void setDbPath(const std::string& dir) = 0;
    // Directory of the executable (no out-of-process handler exists on this platform).
    virtual void setAppPath(const std::string& dir) = 0;
    virtual void setAppVersion(const std::string& version) = 0;
    virtual void setEnvironment(Environment environment) = 0;
    // Installs the handler and sends reports left by earlier crashes.
    virtual bool launch() = 0;
    // A message event (a technical log of the client): its text, level ("info", "error"...),
    // release and the extra members as a JSON object text.
    virtual void sendEvent(const std::string& message, const std::string& level, const std::string& release,
                           const std::string& extraJson)
    {
    }
};

} // namespace F2
