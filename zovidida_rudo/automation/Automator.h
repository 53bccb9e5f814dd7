#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/AutomationApi.h"
#include "f2/core/UIInput.h"
#include "f2/json/JsonValue.h"

namespace F2 {
class AppCoreCommon;
class AppCoreLinux;
class MVConfiguration;
} // namespace F2

namespace automation {

class IElement;
class IAutomationView;

// Receives WebSocket frames for the traffic recorder.
class ITrafficSniffer {
public:
    enum Transport : std::int32_t { WebSocketTransport = 0 };
    enum Direction : std::int32_t { Received = 0, Sent = 1 };
    virtual ~ITrafficSniffer() = default;
    virtual void recordFrame(const void* data, std::uint64_t length, Transport transport, Direction direction) {}
};

class TrafficSniffer : public ITrafficSniffer {
public:
    // Session ids, cookies and secrets in the frame are masked before it is recorded.
    void recordFrame(const void* data, std::uint64_t length, Transport transport, Direction direction) override;
};

// The settings of the running client the hook reads; the application fills them at start.
struct HostSettings {
    std::string testProtocol = "ws";
    std::string testHost = "127.0.0.1";
    std::string testPort = "9680";
    std::string testId;
    bool develPanel = false;
    // Where the traffic files go; empty: the platform core's temporary folder, else TMPDIR.
    std::string tempPath;
};

struct FeatureState {
    std::string status;
    std::string params;
    bool enabled = false;
    long long version = 0;
};

// The feature service as the hook sees it.
class IFeatureAccess {
public:
    virtual ~IFeatureAccess() = default;
    virtual bool getFeature(const std::string& name, FeatureState& out) const = 0;
    virtual long long defaultVersion(const std::string& name) const = 0;
    // Posts the local override; handled on a later frame.
    virtual void postLocalChange(const std::string& name, bool enabled, const std::string& status,
                                 const std::string& params, long long version) = 0;
};

// The hook through which an autotest library inspects and drives the client, and the
// behaviour switches it controls. All state is process-wide; the exported variables are
// declared in Exports.h.
//
// Threads: table functions on the frame thread (from init or the frame callback), except
// pushInputEvent, which may run anywhere; the first instance() is thread-safe.
class Automator {
public:
    static Automator& instance();

    AutomationApi_t* getAutomationApi() const;
    bool isExternalModulePresent() const;
    bool isGuided() const;
    bool isNotificationAllowed() const;
    bool isOverlayEnabled() const;
    bool isNetworkAugmented() const;
    const char* getAdditionalCookie(const char* name) const;
    // Null unless capture is compiled in and the developer panel or guided mode is on.
    ITrafficSniffer* getTrafficSniffer() const;
    void onLinkOpen(const std::string& url) const;
    // A message of the client's message port reached its handler ("lastportmessage": its id,
    // size, and whether the handler ran on the frame thread).
    void onPortMessage(std::int32_t id, std::size_t size, bool onFrameThread) const;
    void onElementCreate(IElement* element);
    void onElementRemove(IElement* element);
    void onFrame();
    void requestNotificationPopups();
    unsigned getActiveSelectorSort();

    // Wiring by the application (and tests).
    void attachCore(F2::AppCoreCommon* core);
    HostSettings& settings();
    void setViewSource(std::function<IAutomationView*()> currentView);
    void setScreenshotSource(std::function<std::string()> pngBytes);
    void setFeatureAccess(IFeatureAccess* features);
    void setPopupRequester(std::function<bool()> requestServerPopups);

private:
    Automator() = default;
};

// Fills a table with the same content as the exported one.
void initApi(AutomationApi_t* table);

// Reads "libname" and, when set, loads that library through the core's loader and hands
// its "init" the table. False when nothing was loaded; always false in builds without
// automation.
bool loadAutotestLibrary(F2::AppCoreLinux& core, const F2::MVConfiguration& configuration);

// Copies "test-host", "test-port" and "test-id" into the host settings.
void readHostSettings(const F2::MVConfiguration& configuration);

// The named values shared with the library.
class Value {
public:
    static bool get(const std::string& name, F2::json::JsonValue& out);
    static bool set(const std::string& name, const F2::json::JsonValue& value);
};

// Parses an argument text of the table (null or empty: JSON null). False on a parse error.
bool parseArguments(const char* text, F2::json::JsonValue& out);

// Masks session ids, cookies, authorisation headers and login bodies in a traffic record
// or a recorder file (a JSON array of records). Text that is not JSON is dropped whole.
std::string redactTraffic(const std::string& text);

} // namespace automation
