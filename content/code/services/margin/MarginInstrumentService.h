#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "model/ZrOptionType.h"

namespace F2 {

// One margin instrument of an asset: its expiration size and whether it is suspended.
struct MarginInstrumentData {
    std::int64_t expirationSize = 0;
    bool isSuspended = false;
};
using MarginInstrumentDataPtr = std::shared_ptr<const MarginInstrumentData>;

// The margin instruments received per asset and instrument type.
class MarginInstrumentService {
public:
    std::vector<MarginInstrumentDataPtr> getActiveInstruments(std::int32_t assetId, ZrOptionType type) const;
    void setActiveInstruments(std::int32_t assetId, ZrOptionType type, std::vector<MarginInstrumentDataPtr> instruments);

private:
    std::map<std::pair<std::int32_t, ZrOptionType>, std::vector<MarginInstrumentDataPtr>> m_instruments;
};

} // namespace F2
