#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "model/ZrOptionType.h"

namespace F2 {

// The category of an asset under one instrument type ("Stock", "Commodity", ...).
class ZrActiveCategory {
public:
    explicit ZrActiveCategory(std::string category = {}) : m_category(std::move(category)) {}

    const std::string& getCategory() const { return m_category; }

    // The asset's category record; one with an empty name when the asset has none.
    static std::shared_ptr<const ZrActiveCategory> getActiveCategory(std::int32_t assetId, ZrOptionType type);
    // Fills the table the lookup reads (the asset lists do as they arrive; tests directly).
    static void setActiveCategory(std::int32_t assetId, ZrOptionType type, std::string category);
    static void clear();

private:
    std::string m_category;
};

} // namespace F2
