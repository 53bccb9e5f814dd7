#include "f2/core/element/UITypes.h"

#include <fmt/format.h>
#include <vector>

#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2 {
namespace {

const char* const SizeWords[] = {"fixed", "auto", "texture", "halftexture", "text",
                                 "fill",  "texturefit", "fullscreen", "stretch", "fillcell"};
const char* const AlignWords[] = {"fixed", "center", "top", "bottom", "left", "right", "after", "before"};
const char* const ContentWords[] = {"none",        "stack|horizontal", "stack|vertical", "uniform|horizontal",
                                    "uniform|vertical", "float|left", "float|right", "float|center"};
const char* const PicWords[] = {"center", "fit", "fill"};

// Exact, case-sensitive lookup among the words from `first` on; 0 when none matches.
template <std::size_t N>
std::int32_t lookup(const char* const (&words)[N], std::string_view text, std::size_t first)
{
    for (std::size_t i = first; i < N; ++i)
        if (text == words[i])
            return static_cast<std::int32_t>(i);
    return 0;
}

template <std::size_t N>
const char* word(const char* const (&words)[N], std::int32_t value)
{
    return value >= 0 && static_cast<std::size_t>(value) < N ? words[value] : "";
}

} // namespace

UIMargin::UIMargin(std::string_view text)
{
    // Reused by every call: margins are parsed on the frame thread only.
    static std::vector<std::string> parts;
    parts = MVStringUtils::split(text, ',');
    if (text.empty())
        return;
    switch (parts.size()) {
    case 1:
        left = top = right = bottom = MVStringUtils::toFloat(parts[0]);
        break;
    case 2:
        left = right = MVStringUtils::toFloat(parts[0]);
        top = bottom = MVStringUtils::toFloat(parts[1]);
        break;
    case 4:
        left = MVStringUtils::toFloat(parts[0]);
        top = MVStringUtils::toFloat(parts[1]);
        right = MVStringUtils::toFloat(parts[2]);
        bottom = MVStringUtils::toFloat(parts[3]);
        break;
    default:
        GetLogger()->warn("Ignored invalid margin text: '{}'", text);
        break;
    }
}

std::string to_string(const UIMargin& m)
{
    return fmt::format("{},{},{},{}", m.left, m.top, m.right, m.bottom);
}

UISizeType uiSizeTypeFromString(std::string_view text)
{
    // "stretch" comes with a factor and is read by the size attributes before this table.
    if (text == "stretch")
        return UISizeFixed;
    return static_cast<UISizeType>(lookup(SizeWords, text, 1));
}
const char* uiSizeTypeToString(std::int32_t value)
{
    return word(SizeWords, value);
}
UIAlignType uiAlignTypeFromString(std::string_view text)
{
    return static_cast<UIAlignType>(lookup(AlignWords, text, 1));
}
const char* uiAlignTypeToString(std::int32_t value)
{
    return word(AlignWords, value);
}
UIContentAlignType uiContentAlignTypeFromString(std::string_view text)
{
    return static_cast<UIContentAlignType>(lookup(ContentWords, text, 1));
}
const char* uiContentAlignTypeToString(std::int32_t value)
{
    return word(ContentWords, value);
}
UIPicAligment uiPicAligmentTypeFromString(std::string_view text)
{
    return static_cast<UIPicAligment>(lookup(PicWords, text, 1));
}
const char* uiPicAligmentTypeToString(std::int32_t value)
{
    return word(PicWords, value);
}

} // namespace F2
