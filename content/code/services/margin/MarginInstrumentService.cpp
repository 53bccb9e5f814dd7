#include "services/margin/MarginInstrumentService.h"

namespace F2 {

std::vector<MarginInstrumentDataPtr> MarginInstrumentService::getActiveInstruments(std::int32_t assetId,
                                                                                   ZrOptionType type) const
{
    const auto found = m_instruments.find({assetId, type});
    return found == m_instruments.end() ? std::vector<MarginInstrumentDataPtr>{} : found->second;
}

void MarginInstrumentService::setActiveInstruments(std::int32_t assetId, ZrOptionType type,
                                                   std::vector<MarginInstrumentDataPtr> instruments)
{
    m_instruments[{assetId, type}] = std::move(instruments);
}

} // namespace F2
