#pragma once

namespace F2::html {

// A rectangle of the block tree: position and size in pixels.
class BlockRect {
public:
    BlockRect() = default;
    BlockRect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    virtual ~BlockRect() = default;
    BlockRect(const BlockRect&) = default;
    BlockRect& operator=(const BlockRect&) = default;

    bool operator==(const BlockRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const BlockRect& other) const { return !(*this == other); }

    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

} // namespace F2::html
