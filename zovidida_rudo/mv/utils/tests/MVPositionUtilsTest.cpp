#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "mv/utils/MVPositionUtils.h"

using F2::MVPositionUtils;
using F2::rect_t;
using F2::vec2_t;

namespace {

// A popup whose content wraps like text: narrower than its natural width, it grows taller.
struct FakePopup {
    float naturalWidth = 200;
    float naturalHeight = 100;
    float maxWidth = std::numeric_limits<float>::infinity();
    float maxHeight = std::numeric_limits<float>::infinity();
    float width = 0;
    float height = 0;
    float x = -1;
    float y = -1;
    int layouts = 0;
    FakePopup* parent = nullptr;
    FakePopup* child = nullptr;

    void setMaxWidth(float value) { maxWidth = value; }
    void setMaxHeight(float value) { maxHeight = value; }
    FakePopup* getParent() const { return parent; }
    void updateLayout()
    {
        ++layouts;
        width = std::min(naturalWidth, maxWidth);
        height = std::min(naturalHeight * std::ceil(naturalWidth / width), maxHeight);
        if (child)
            child->updateLayout();
    }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    void setX(float value) { x = value; }
    void setY(float value) { y = value; }
};

constexpr rect_t<float> Screen{0, 0, 1000, 800};
constexpr rect_t<float> Away{-100, -100, -90, -90};

} // namespace

TEST(MVPositionUtils, SidesAreTriedInTableOrder)
{
    using D = MVPositionUtils;
    EXPECT_EQ(D::sidesToTry(D::POSITION_RIGHT),
              (std::array{D::POSITION_RIGHT, D::POSITION_LEFT, D::POSITION_TOP, D::POSITION_BOTTOM}));
    EXPECT_EQ(D::sidesToTry(D::POSITION_TOP),
              (std::array{D::POSITION_TOP, D::POSITION_BOTTOM, D::POSITION_LEFT, D::POSITION_RIGHT}));
    EXPECT_EQ(D::sidesToTry(D::POSITION_LEFT),
              (std::array{D::POSITION_LEFT, D::POSITION_RIGHT, D::POSITION_TOP, D::POSITION_BOTTOM}));
    EXPECT_EQ(D::sidesToTry(D::POSITION_BOTTOM),
              (std::array{D::POSITION_BOTTOM, D::POSITION_TOP, D::POSITION_LEFT, D::POSITION_RIGHT}));
}

struct PlacementCase {
    const char* what;
    MVPositionUtils::MVPositionDirection direction;
    rect_t<float> anchor;
    vec2_t<float> point;
    float naturalWidth;
    float x;
    float y;
    float maxWidth;
    float maxHeight;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, PlacesOnTheSideWithRoom)
{
    const auto& c = GetParam();
    FakePopup parent;
    FakePopup popup;
    popup.parent = &parent;
    parent.child = &popup;
    popup.naturalWidth = c.naturalWidth;
    MVPositionUtils::placePopupNearPoint(&popup, c.direction, Screen, c.anchor, c.point);
    EXPECT_FLOAT_EQ(popup.x, c.x);
    EXPECT_FLOAT_EQ(popup.y, c.y);
    EXPECT_FLOAT_EQ(popup.maxWidth, c.maxWidth);
    EXPECT_FLOAT_EQ(popup.maxHeight, c.maxHeight);
    EXPECT_GT(parent.layouts, 0) << "the parent is laid out";
    EXPECT_EQ(popup.layouts, parent.layouts) << "only through its parent";
}

constexpr float Inf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    MVPositionUtils, Placement,
    ::testing::Values(
        PlacementCase{"Below", MVPositionUtils::POSITION_BOTTOM, Away, {500, 400}, 200, 400, 400, 1000, 400},
        PlacementCase{"NoRoomBelowGoesAbove", MVPositionUtils::POSITION_BOTTOM, Away, {500, 780}, 200, 400, 680, 1000,
                      780},
        PlacementCase{"NoRoomRightGoesLeft", MVPositionUtils::POSITION_RIGHT, Away, {970, 400}, 200, 770, 350, 970,
                      800},
        PlacementCase{"AnchorKeepsTheBottomEdgeOnItsTop", MVPositionUtils::POSITION_TOP, {490, 390, 510, 410},
                      {500, 400}, 200, 400, 290, 1000, 390},
        PlacementCase{"AnchorOnTheRight", MVPositionUtils::POSITION_RIGHT, {490, 390, 510, 410}, {500, 400}, 200,
                      510, 350, 490, 800},
        // Wider than the room on the left: it wraps there, and the flatter shape on the right wins.
        PlacementCase{"FlatterShapeWins", MVPositionUtils::POSITION_LEFT, Away, {150, 400}, 600, 150, 350, 850, 800},
        PlacementCase{"KeptInsideTheLeftEdge", MVPositionUtils::POSITION_BOTTOM, Away, {20, 100}, 1200, 0, 100, 1000,
                      700}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(MVPositionUtils, PopupWithoutParentIsLaidOutItself)
{
    FakePopup popup;
    MVPositionUtils::placePopupNearPoint(&popup, MVPositionUtils::POSITION_BOTTOM, Screen, Away, {500, 400});
    EXPECT_GT(popup.layouts, 0);
    EXPECT_FLOAT_EQ(popup.x, 400);
}

TEST(MVPositionUtils, Predicates)
{
    // Vertical sides prefer the lower height-to-width ratio; degenerate widths decide first.
    EXPECT_TRUE(MVPositionUtils::predicateVertical({200, 100}, {200, 100}));
    EXPECT_TRUE(MVPositionUtils::predicateVertical({100, 100}, {200, 100}));
    EXPECT_FALSE(MVPositionUtils::predicateVertical({200, 100}, {100, 100}));
    EXPECT_TRUE(MVPositionUtils::predicateVertical({200, 100}, {0.5f, 10}));
    EXPECT_FALSE(MVPositionUtils::predicateVertical({0, 0}, {200, 100}));
    // Horizontal sides prefer the higher width-to-height ratio.
    EXPECT_TRUE(MVPositionUtils::predicateHorizontal({200, 100}, {200, 100}));
    EXPECT_FALSE(MVPositionUtils::predicateHorizontal({200, 100}, {300, 100}));
    EXPECT_TRUE(MVPositionUtils::predicateHorizontal({200, 100}, {300, 0.5f}));
    EXPECT_FALSE(MVPositionUtils::predicateHorizontal({0, 0}, {200, 100}));
}
