// Applies arbitrary description words (with a self-referring alias table) to an item.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "f2/renderer/textures/TextureAtlasItem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unordered_map<std::string, std::string> aliases = {
        {"patch3", "9patch:3 scale:2x"}, {"loop", "loop tile:x"}, {"a", "b"}, {"b", "a"}};
    F2::renderer::TextureAtlasItem item;
    const std::string text(reinterpret_cast<const char*>(data), size);
    item.width = static_cast<std::uint16_t>(size * 7);
    item.height = static_cast<std::uint16_t>(size % 3);
    item.setupFromString(text, aliases);
    return 0;
}
