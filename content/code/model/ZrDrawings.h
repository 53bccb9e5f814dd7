#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "f2/json/JsonBinding.h"
#include "model/ZrEnums.h"

namespace F2 {

enum class ZrPlotFigureType : std::int32_t { NONE = 0, LINE = 1, T_LINE = 2, H_LINE = 3, FIBONACCI = 4, V_LINE = 5 };

// One point of a figure: chart time in milliseconds and price.
struct ZrPlotFigurePointData {
    double x = 0;
    double y = 0;

    template <typename Context>
    bool jsonIO(Context& context)
    {
        using namespace json;
        context & mandatory_attribute("x", &x) & mandatory_attribute("y", &y);
        return !context.failed;
    }
};

// One drawn figure.
struct ZrPlotFigureData {
    std::int32_t type = 0;
    float width = 0;
    std::uint32_t color = 0;
    std::int32_t hide = 0;
    std::int32_t lock = 0;
    std::vector<ZrPlotFigurePointData> points;

    ZrPlotFigureType figureType() const { return static_cast<ZrPlotFigureType>(type); }

    // Numbers compare exactly: a NaN width equals nothing, not even itself.
    bool operator==(const ZrPlotFigureData& other) const;

    template <typename Context>
    bool jsonIO(Context& context)
    {
        using namespace json;
        context & mandatory_attribute("t", &type) & mandatory_attribute("w", &width) & mandatory_attribute("color", &color)
            & mandatory_attribute("hide", &hide) & mandatory_attribute("lock", &lock) & mandatory_attribute("p", &points);
        return !context.failed;
    }
};

// A named set of figures; the key and id do not take part in equality.
struct ZrPlotFiguresData {
    std::string key;
    std::int32_t id = -1;
    std::vector<ZrPlotFigureData> figures;

    bool operator==(const ZrPlotFiguresData& other) const;

    template <typename Context>
    bool jsonIO(Context& context)
    {
        using namespace json;
        context & optional_attribute("key", &key) & optional_attribute("id", &id) & mandatory_attribute("figures", &figures);
        return !context.failed;
    }
};

// The drawings of one asset, as the user settings keep them.
struct UserDrawingsAssetConfigData {
    std::vector<ZrPlotFiguresData> data;

    bool operator==(const UserDrawingsAssetConfigData& other) const { return data == other.data; }

    template <typename Context>
    bool jsonIO(Context& context)
    {
        using namespace json;
        context & mandatory_attribute("data", &data);
        return !context.failed;
    }
};

namespace presets {

// A drawing preset's point: time in seconds on the chart clock, and price.
struct ZrPresePoints {
    double time = 0;
    double value = 0;

    ZrPlotFigurePointData toDesktopPoint() const;
    void fromDesktopPoint(const ZrPlotFigurePointData& point);
    // Chart milliseconds to preset seconds, through whole nanoseconds.
    double doubleTimeToMobile(double milliseconds) const;
    // Preset seconds to chart milliseconds, through whole nanoseconds.
    double doubleTimeToDesktop(double seconds) const;
};

} // namespace presets

} // namespace F2

F2_DECLARE_ENUM_TABLE(F2::ZrPlotFigureType)
