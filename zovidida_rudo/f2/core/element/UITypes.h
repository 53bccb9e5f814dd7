#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace F2 {

enum UISizeType : std::int32_t {
    UISizeFixed = 0,
    UISizeAuto = 1,
    UISizeTexture = 2,
    UISizeHalfTexture = 3,
    UISizeText = 4,
    UISizeFill = 5,
    UISizeTextureFit = 6,
    UISizeFullscreen = 7,
    UISizeStretch = 8,
    UISizeFillCell = 9,
};

enum UIAlignType : std::int32_t {
    UIAlignFixed = 0,
    UIAlignCenter = 1,
    UIAlignTop = 2,
    UIAlignBottom = 3,
    UIAlignLeft = 4,
    UIAlignRight = 5,
    UIAlignAfter = 6,
    UIAlignBefore = 7,
};

enum UIContentAlignType : std::int32_t {
    UIContentNone = 0,
    UIContentStackHorizontal = 1,
    UIContentStackVertical = 2,
    UIContentUniformHorizontal = 3,
    UIContentUniformVertical = 4,
    UIContentFloatLeft = 5,
    UIContentFloatRight = 6,
    UIContentFloatCenter = 7,
};

enum UIPicAligment : std::int32_t { UIPicCenter = 0, UIPicFit = 1, UIPicFill = 2 };

// Inner or outer margins: left, top, right, bottom.
struct UIMargin {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    UIMargin() = default;
    UIMargin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    // "a" (all sides), "h,v" (left and right, top and bottom) or "l,t,r,b"; anything else
    // is logged and gives zeros.
    explicit UIMargin(std::string_view text);

    friend bool operator==(const UIMargin&, const UIMargin&) = default;
};

std::string to_string(const UIMargin& margin);

UISizeType uiSizeTypeFromString(std::string_view text);
const char* uiSizeTypeToString(std::int32_t value);
UIAlignType uiAlignTypeFromString(std::string_view text);
const char* uiAlignTypeToString(std::int32_t value);
UIContentAlignType uiContentAlignTypeFromString(std::string_view text);
const char* uiContentAlignTypeToString(std::int32_t value);
UIPicAligment uiPicAligmentTypeFromString(std::string_view text);
const char* uiPicAligmentTypeToString(std::int32_t value);

} // namespace F2
