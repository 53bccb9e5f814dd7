#include "custom_elements/ZrActiveCategory.h"

#include <mutex>

namespace F2 {

namespace {
std::mutex g_lock;
std::map<std::pair<std::int32_t, ZrOptionType>, std::string>& table()
{
    static std::map<std::pair<std::int32_t, ZrOptionType>, std::string> categories;
    return categories;
}
} // namespace

std::shared_ptr<const ZrActiveCategory> ZrActiveCategory::getActiveCategory(std::int32_t assetId, ZrOptionType type)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = table().find({assetId, type});
    return std::make_shared<const ZrActiveCategory>(found == table().end() ? std::string() : found->second);
}

void ZrActiveCategory::setActiveCategory(std::int32_t assetId, ZrOptionType type, std::string category)
{
    std::lock_guard<std::mutex> lock(g_lock);
    table()[{assetId, type}] = std::move(category);
}

void ZrActiveCategory::clear()
{
    std::lock_guard<std::mutex> lock(g_lock);
    table().clear();
}

} // namespace F2
