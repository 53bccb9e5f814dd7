#include "mv/utils/MVEmscripten.h"

#include <stdexcept>

namespace F2 {

void MVEmscripten::callJsWithCallback(const std::string& /*script*/, std::function<void()> callback)
{
    callbacks[nextId] = std::move(callback);
    ++nextId;
}

void MVEmscripten::executeCallback(int id)
{
    auto it = callbacks.find(id);
    if (it == callbacks.end())
        throw std::out_of_range("map::at:  key not found");
    // Run a copy: the callback may register or execute callbacks itself, which must not
    // free the callable while it runs.
    std::function<void()> callback = it->second;
    callback();
    callbacks.erase(id);
}

bool MVEmscripten::isEmscripten() const { return false; }
void MVEmscripten::reload() {}
void MVEmscripten::resetSetTimeout() {}
void MVEmscripten::removePreloader() {}
void MVEmscripten::setInitProgress(int, int) {}
void MVEmscripten::pushMainLoopBlockers(int, std::function<void()>) {}
void MVEmscripten::setCurrentImg(const std::string&) {}
int MVEmscripten::getCurrentImgWidth() const { return 0; }
int MVEmscripten::getCurrentImgHeight() const { return 0; }
void MVEmscripten::createTexture() {}
void MVEmscripten::createSubTexture(int, int, int) {}
void MVEmscripten::sendPerformanceEvent(const std::string&, double, double, const std::string&, const std::string&) {}
bool MVEmscripten::getGlobalBool(const std::string&) const { return false; }
int MVEmscripten::getGlobalInt(const std::string&) const { return 0; }
std::string MVEmscripten::getGlobalString(const std::string&) const { return {}; }
std::map<std::string, std::string> MVEmscripten::getUrlParams() const { return {}; }
std::vector<std::string> MVEmscripten::getUrlPathname() const { return {}; }
void MVEmscripten::ga(const std::string&, const std::string&, const std::string&, int) {}
void MVEmscripten::gaSetUser(const std::string&) {}
void MVEmscripten::setTitleNotificationMsg(int, const std::string&) {}
void MVEmscripten::setTitleNotificationDeals(std::int64_t, const std::string&) {}
int MVEmscripten::getModuleVarInt(const std::string&) const { return 0; }
double MVEmscripten::getModuleVarDouble(const std::string&) const { return 0.0; }

} // namespace F2
