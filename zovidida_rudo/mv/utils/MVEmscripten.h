#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace F2 {

// Bridge to the page that hosts a browser build. Desktop programs keep it so shared code
// can ask isEmscripten() and call the bridge without conditional compilation: here every
// operation is inert and only the callback registry holds state.
class MVEmscripten {
public:
    MVEmscripten() = default;
    virtual ~MVEmscripten() = default;

    // Stores the callback under the next identifier; the script is not run on the desktop.
    void callJsWithCallback(const std::string& script, std::function<void()> callback);
    // Runs the callback registered under id, then forgets it. Throws std::out_of_range for
    // an unknown id and std::bad_function_call for an empty callable.
    void executeCallback(int id);

    bool isEmscripten() const;
    void reload();
    void resetSetTimeout();
    void removePreloader();
    void setInitProgress(int done, int total);
    void pushMainLoopBlockers(int blockers, std::function<void()> function);
    void setCurrentImg(const std::string& name);
    int getCurrentImgWidth() const;
    int getCurrentImgHeight() const;
    void createTexture();
    void createSubTexture(int x, int y, int z);
    void sendPerformanceEvent(const std::string& type, double start, double duration, const std::string& name,
                              const std::string& details);
    bool getGlobalBool(const std::string& name) const;
    int getGlobalInt(const std::string& name) const;
    std::string getGlobalString(const std::string& name) const;
    std::map<std::string, std::string> getUrlParams() const;
    // The segments of the page address's path.
    std::vector<std::string> getUrlPathname() const;
    void ga(const std::string& category, const std::string& action, const std::string& label, int value);
    void gaSetUser(const std::string& user);
    void setTitleNotificationMsg(int count, const std::string& text);
    void setTitleNotificationDeals(std::int64_t count, const std::string& text);
    int getModuleVarInt(const std::string& name) const;
    double getModuleVarDouble(const std::string& name) const;

private:
    std::map<int, std::function<void()>> callbacks;
    int nextId = 0;
};

} // namespace F2
