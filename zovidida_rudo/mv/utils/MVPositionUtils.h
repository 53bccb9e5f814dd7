#pragma once

#include <array>
#include <cstddef>
#include <limits>

#include "mv/utils/MVGeometry.h"

namespace F2 {

// Placement of popups beside a point of the screen.
class MVPositionUtils {
public:
    // The side of the point on which the popup goes.
    enum MVPositionDirection : int {
        POSITION_RIGHT = 0,
        POSITION_TOP = 2,
        POSITION_LEFT = 4,
        POSITION_BOTTOM = 7,
    };

    // Sets the popup's maximum size, lays it out and sets its position: on the requested
    // side when it has room, else on the side that gives the best-shaped popup, always
    // inside bounds. When the point lies inside anchor, the popup stays clear of anchor.
    //
    // Element is the UI element type; it needs setMaxWidth, setMaxHeight, getParent,
    // updateLayout, getWidth, getHeight, setX and setY.
    template <typename Element>
    static void placePopupNearPoint(Element* popup, MVPositionDirection direction, rect_t<float> bounds,
                                    rect_t<float> anchor, vec2_t<float> point);

    // True when best stays the better size: taller-and-narrower candidates lose for the
    // sides above and below, wider-and-flatter ones lose for the sides left and right.
    static bool predicateVertical(vec2_t<float> best, vec2_t<float> candidate);
    static bool predicateHorizontal(vec2_t<float> best, vec2_t<float> candidate);

    // The four sides tried for a requested one, in order.
    static std::array<MVPositionDirection, 4> sidesToTry(MVPositionDirection direction);

    // A side with less room than this along its own axis is not tried.
    static constexpr float MinimumRoom = 40.0f;

private:
    struct Limits {
        float width;
        float height;
    };

    static bool isHorizontal(MVPositionDirection side) { return side == POSITION_RIGHT || side == POSITION_LEFT; }
    static float roomOn(MVPositionDirection side, const rect_t<float>& bounds, const rect_t<float>& anchor,
                        vec2_t<float> point, bool inAnchor);

    template <typename Element>
    static void layOut(Element* popup)
    {
        if (auto* parent = popup->getParent())
            parent->updateLayout();
        else
            popup->updateLayout();
    }
};

template <typename Element>
void MVPositionUtils::placePopupNearPoint(Element* popup, MVPositionDirection direction, rect_t<float> bounds,
                                          rect_t<float> anchor, vec2_t<float> point)
{
    if (!popup)
        return;
    constexpr float unlimited = std::numeric_limits<float>::infinity();
    const bool inAnchor = anchor.contains(point);
    const auto sides = sidesToTry(direction);

    auto limitsOf = [&](MVPositionDirection side) {
        const float room = roomOn(side, bounds, anchor, point, inAnchor);
        return isHorizontal(side) ? Limits{room, bounds.height()} : Limits{bounds.width(), room};
    };

    MVPositionDirection best = sides[0];
    vec2_t<float> bestSize{0.0f, 0.0f};
    bool laidOut = false;
    MVPositionDirection lastLaidOut = sides[0];

    for (std::size_t i = 0; i < sides.size(); ++i) {
        const auto side = sides[i];
        const bool horizontal = isHorizontal(side);
        const Limits limits = limitsOf(side);
        const float room = horizontal ? limits.width : limits.height;
        if (room < MinimumRoom)
            continue;
        popup->setMaxWidth(horizontal ? limits.width : unlimited);
        popup->setMaxHeight(horizontal ? unlimited : limits.height);
        layOut(popup);
        laidOut = true;
        lastLaidOut = side;
        const vec2_t<float> size{popup->getWidth(), popup->getHeight()};
        if (i == 0) {
            bestSize = size;
            continue;
        }
        const bool fits = horizontal ? size.y <= limits.height : size.x <= limits.width;
        if (!fits)
            continue;
        const bool bestStays = horizontal ? predicateHorizontal(bestSize, size) : predicateVertical(bestSize, size);
        if (!bestStays) {
            best = side;
            bestSize = size;
        }
    }

    if (!laidOut || lastLaidOut != best) {
        const Limits limits = limitsOf(best);
        popup->setMaxWidth(limits.width);
        popup->setMaxHeight(limits.height);
        layOut(popup);
    }

    const float width = popup->getWidth();
    const float height = popup->getHeight();
    float x = 0.0f;
    float y = 0.0f;
    switch (best) {
    case POSITION_RIGHT:
        x = inAnchor ? anchor.right : point.x;
        y = point.y - height / 2;
        break;
    case POSITION_LEFT:
        x = (inAnchor ? anchor.left : point.x) - width;
        y = point.y - height / 2;
        break;
    case POSITION_TOP:
        x = point.x - width / 2;
        y = (inAnchor ? anchor.top : point.y) - height;
        break;
    case POSITION_BOTTOM:
        x = point.x - width / 2;
        y = inAnchor ? anchor.bottom : point.y;
        break;
    }

    // Inside the bounds; the left and top edges win when the popup is larger than them.
    if (x + width > bounds.right)
        x = bounds.right - width;
    if (x < bounds.left)
        x = bounds.left;
    if (y + height > bounds.bottom)
        y = bounds.bottom - height;
    if (y < bounds.top)
        y = bounds.top;
    popup->setX(x);
    popup->setY(y);
}

} // namespace F2
