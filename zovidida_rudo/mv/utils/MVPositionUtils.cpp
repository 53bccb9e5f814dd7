#include "mv/utils/MVPositionUtils.h"

#include <cmath>

namespace F2 {

namespace {

// Read from a requested side's value onward, four entries at a time.
constexpr MVPositionUtils::MVPositionDirection SideOrder[12] = {
    MVPositionUtils::POSITION_RIGHT,  MVPositionUtils::POSITION_LEFT,   MVPositionUtils::POSITION_TOP,
    MVPositionUtils::POSITION_BOTTOM, MVPositionUtils::POSITION_LEFT,   MVPositionUtils::POSITION_RIGHT,
    MVPositionUtils::POSITION_TOP,    MVPositionUtils::POSITION_BOTTOM, MVPositionUtils::POSITION_TOP,
    MVPositionUtils::POSITION_LEFT,   MVPositionUtils::POSITION_RIGHT,  MVPositionUtils::POSITION_RIGHT,
};

} // namespace

std::array<MVPositionUtils::MVPositionDirection, 4> MVPositionUtils::sidesToTry(MVPositionDirection direction)
{
    int start = static_cast<int>(direction);
    // A value outside the enumeration is treated as a request for the right side.
    if (start != POSITION_RIGHT && start != POSITION_TOP && start != POSITION_LEFT && start != POSITION_BOTTOM)
        start = POSITION_RIGHT;
    return {SideOrder[start], SideOrder[start + 1], SideOrder[start + 2], SideOrder[start + 3]};
}

bool MVPositionUtils::predicateVertical(vec2_t<float> best, vec2_t<float> candidate)
{
    if (std::fabs(candidate.x) < 1.0f)
        return true;
    if (std::fabs(best.x) < 1.0f)
        return false;
    return !(candidate.y / candidate.x > best.y / best.x);
}

bool MVPositionUtils::predicateHorizontal(vec2_t<float> best, vec2_t<float> candidate)
{
    if (std::fabs(candidate.y) < 1.0f)
        return true;
    if (std::fabs(best.y) < 1.0f)
        return false;
    return !(candidate.x / candidate.y > best.x / best.y);
}

float MVPositionUtils::roomOn(MVPositionDirection side, const rect_t<float>& bounds, const rect_t<float>& anchor,
                              vec2_t<float> point, bool inAnchor)
{
    switch (side) {
    case POSITION_RIGHT:
        return bounds.right - (inAnchor ? anchor.right : point.x);
    case POSITION_LEFT:
        return (inAnchor ? anchor.left : point.x) - bounds.left;
    case POSITION_TOP:
        return (inAnchor ? anchor.top : point.y) - bounds.top;
    case POSITION_BOTTOM:
        return bounds.bottom - (inAnchor ? anchor.bottom : point.y);
    }
    return 0.0f;
}

} // namespace F2
