#include "model/ZrDrawings.h"

#include "model/NumericCast.h"

using namespace F2;

F2_DEFINE_ENUM_TABLE(ZrPlotFigureType, {ZrPlotFigureType::NONE, ""}, {ZrPlotFigureType::LINE, "Line"},
                     {ZrPlotFigureType::T_LINE, "T-Line"}, {ZrPlotFigureType::H_LINE, "H-Line"},
                     {ZrPlotFigureType::FIBONACCI, "Fibonacci"}, {ZrPlotFigureType::V_LINE, "V-Line"})

namespace F2 {

bool ZrPlotFigureData::operator==(const ZrPlotFigureData& other) const
{
    if (points.size() != other.points.size() || type != other.type || !(width == other.width) || color != other.color ||
        hide != other.hide || lock != other.lock)
        return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!(points[i].x == other.points[i].x) || !(points[i].y == other.points[i].y))
            return false;
    }
    return true;
}

bool ZrPlotFiguresData::operator==(const ZrPlotFiguresData& other) const
{
    return figures == other.figures;
}

namespace presets {

// Server points may be any double: the nanosecond count saturates (NaN gives 0) rather than
// overflowing the signed 64-bit conversion.
double ZrPresePoints::doubleTimeToMobile(double milliseconds) const
{
    return static_cast<double>(saturatingCast<std::int64_t>(milliseconds * 1'000'000.0)) / 1'000'000'000.0;
}

double ZrPresePoints::doubleTimeToDesktop(double seconds) const
{
    return static_cast<double>(saturatingCast<std::int64_t>(seconds * 1'000'000'000.0)) / 1'000'000.0;
}

ZrPlotFigurePointData ZrPresePoints::toDesktopPoint() const
{
    return ZrPlotFigurePointData{doubleTimeToDesktop(time), value};
}

void ZrPresePoints::fromDesktopPoint(const ZrPlotFigurePointData& point)
{
    value = point.y;
    time = doubleTimeToMobile(point.x);
}

} // namespace presets

} // namespace F2
