#include "model/ZrOptionType.h"

#include "model/ZrEnums.h"

namespace F2 {

std::string optionTypeToString(ZrOptionType type)
{
    std::string name(enumToString(type));
    if (type == ZrOptionType::BINARY || type == ZrOptionType::TURBO)
        name += "-option";
    return name;
}

ZrOptionType optionTypeFromString(std::string_view name)
{
    constexpr std::string_view suffix = "-option";
    // Types whose table name itself ends in the suffix are read whole.
    constexpr std::string_view wholeNames[] = {"digital-option", "fx-option", "exchange-option", "blitz-option",
                                               "boom-option"};
    const auto at = name.find(suffix);
    if (at != std::string_view::npos) {
        bool whole = false;
        for (const auto candidate : wholeNames)
            whole = whole || candidate == name;
        if (!whole)
            return enumFromString<ZrOptionType>(name.substr(0, at));
    }
    return enumFromString<ZrOptionType>(name);
}

} // namespace F2
