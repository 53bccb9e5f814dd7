#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/ZrEnums.h"

namespace F2 {

// The static description of a chart widget: which instrument types it supports.
struct ZrWidgetInfo {
    std::string title;
    std::vector<ZrOptionType> optionTypes;
};

class ZrViewWidgetHintPanel {
public:
    // The widget's description; null for a widget without one.
    static std::shared_ptr<const ZrWidgetInfo> getWidgetInfo(ZrWidgetType widget, bool flag);
    // Fills the description table (the panel registers its widgets; tests directly).
    static void setWidgetInfo(ZrWidgetType widget, bool flag, std::shared_ptr<const ZrWidgetInfo> info);
    static void clear();
};

} // namespace F2
