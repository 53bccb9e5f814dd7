#include "f2/renderer/textures/TextureAtlasItem.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "mv/utils/MVStringUtils.h"

namespace F2::renderer {

const TextureAtlasItem TextureAtlasItem::Transparent(NeedsTransparent, 0, 0, 2, 2);
const TextureAtlasItem TextureAtlasItem::White(NeedsWhite, 0, 4, 2, 6);
const TextureAtlasItem TextureAtlasItem::Black(NeedsBlack, 0, 8, 2, 10);

namespace {

// A self-referring alias table would otherwise expand without end.
constexpr int MaxAliasExpansions = 64;

std::uint32_t percentOffset(float percent, std::uint32_t side)
{
    if (side == 0)
        return 0;
    const float rounded = std::round(percent * static_cast<float>(side) * 0.01f);
    // Description text is outside input: a percentage too large for an offset (or not a number)
    // must not reach the integer conversion.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 1e15f)
        return 0;
    const auto value = static_cast<std::uint32_t>(static_cast<std::int64_t>(rounded));
    return value % side;
}

} // namespace

void TextureAtlasItem::setupFromString(const std::string& description,
                                       const std::unordered_map<std::string, std::string>& aliases)
{
    std::vector<std::string> words = MVStringUtils::split(description, ' ');
    int expansions = 0;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string word = words[i];
        if (word.empty())
            continue;
        if (const auto alias = aliases.find(word); alias != aliases.end()) {
            if (++expansions > MaxAliasExpansions)
                continue;
            const std::vector<std::string> inserted = MVStringUtils::split(alias->second, ' ');
            words.insert(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, inserted.begin(), inserted.end());
            continue;
        }
        const auto colon = word.find(':');
        const std::string key = word.substr(0, colon);
        const std::string value = colon == std::string::npos ? std::string() : word.substr(colon + 1);

        if (key == "tile") {
            if (value == "x")
                flags |= RepeatX;
            else if (value == "y")
                flags |= RepeatY;
            else if (value == "xy")
                flags |= RepeatX | RepeatY;
        } else if (key == "9patch") {
            const auto parts = MVStringUtils::split(value, ',');
            std::vector<std::int16_t> n;
            for (const auto& part : parts)
                n.push_back(static_cast<std::int16_t>(MVStringUtils::toInt(part)));
            if (n.size() == 1) {
                ninePatch = {n[0], n[0], n[0], n[0]};
            } else if (n.size() == 2) {
                ninePatch = {n[0], n[1], n[0], n[1]};
            } else if (n.size() == 4) {
                ninePatch = {n[0], n[1], n[2], n[3]};
            } else {
                continue;
            }
            flags |= UseNinePatch;
        } else if (key == "scale") {
            if (value == "2x")
                scale = 0.5f;
        } else if (key == "tileOffset") {
            std::uint32_t alongX = 0;
            std::uint32_t alongY = 0;
            for (const auto& part : MVStringUtils::split(value, ',')) {
                if (part == "x" || part == "X") {
                    tileOffsetAlongX = true;
                } else if (part == "y" || part == "Y") {
                    tileOffsetAlongX = false;
                } else if (part == "odd") {
                    tileOffsetOnEven = false;
                } else if (part == "even") {
                    tileOffsetOnEven = true;
                } else if (!part.empty() && part.back() == '%') {
                    const float percent = MVStringUtils::toFloat(part);
                    alongX = percentOffset(percent, width);
                    alongY = percentOffset(percent, height);
                } else {
                    alongX = alongY = MVStringUtils::toUInt(part);
                }
            }
            tileOffset = static_cast<std::uint16_t>(tileOffsetAlongX ? alongX : alongY);
        } else if (key == "padding") {
            const auto parts = MVStringUtils::split(value, ',');
            if (parts.size() == 1) {
                paddingX = paddingY = static_cast<std::uint16_t>(MVStringUtils::toUInt(parts[0]));
            } else if (parts.size() == 2) {
                paddingX = static_cast<std::uint16_t>(MVStringUtils::toUInt(parts[0]));
                paddingY = static_cast<std::uint16_t>(MVStringUtils::toUInt(parts[1]));
            }
        }
    }
}

TextureAtlasItem* TextureAtlasItem::clone() const
{
    auto* copy = new TextureAtlasItem();
    copy->texture = texture;
    copy->width = width;
    copy->height = height;
    copy->left = left;
    copy->top = top;
    copy->right = right;
    copy->bottom = bottom;
    copy->ninePatch = ninePatch;
    copy->scale = scale;
    copy->flags = flags;
    copy->name = name;
    return copy;
}

} // namespace F2::renderer
