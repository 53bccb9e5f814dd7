#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <stb/stb_rect_pack.h>

#include "f2/renderer/textures/ImageFormat.h"
#include "f2/renderer/textures/TextureMemoryManager.h"

namespace F2::renderer {

namespace api {
class IDevice;
class ITexture2D;
} // namespace api

// One GPU texture with a rectangle allocator. The packer context points into the object, so
// an atlas is never copied or moved once constructed.
class TextureAtlas {
public:
    struct Node {
        api::ITexture2D* texture = nullptr;
        std::int16_t x = -1;
        std::int16_t y = -1;
    };

    TextureAtlas(const api::IDevice* device, short width, short height, short padding, ImageFormat format,
                 bool keepCopy, bool useMemoryManager);
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // A (width + padding) x (height + padding) rectangle; null texture and -1, -1 when full.
    Node allocate(short width, short height);
    // Frees a rectangle of the memory manager; false with the skyline packer or when the
    // rectangle is not one handed out.
    bool release(short x, short y, short width, short height);

    api::ITexture2D* getTexture() const { return m_texture; }
    bool usesMemoryManager() const { return m_useMemoryManager; }
    std::int16_t getItemCount() const { return m_itemCount; }
    std::int16_t getPadding() const { return m_padding; }
    std::int16_t getUnitsPerPixelX() const { return m_unitsPerPixelX; }
    std::int16_t getUnitsPerPixelY() const { return m_unitsPerPixelY; }

private:
    const api::IDevice* m_device;
    api::ITexture2D* m_texture = nullptr;
    bool m_useMemoryManager;
    std::int16_t m_itemCount = 0;
    std::int16_t m_padding;
    std::int16_t m_unitsPerPixelX;
    std::int16_t m_unitsPerPixelY;
    stbrp_context m_packer{};
    std::vector<stbrp_node> m_nodes;
    std::unique_ptr<TextureMemoryManager> m_memoryManager;
};

} // namespace F2::renderer
