#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "f2/renderer/fonts/MVFont.h"

namespace F2 {

namespace renderer {
class Image;
}

// A picture placed for a code point of a raster font.
struct RemoteImage {
    renderer::api::ITexture2D* texture = nullptr;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    rect_t<std::int16_t> texCoords{32767, 32767, -32768, -32768};
};

// A font whose glyphs are pictures (colour emoji): sprites of the archive's atlases named
// "<name>:<code point>:<size>", else pictures fetched from the addresses of a descriptor and
// packed into atlas textures of its own.
//
// Threads: the frame thread; fetched pictures arrive there too.
class MVRasterFont : public MVFont {
public:
    using ImageCallback = std::function<void(std::unique_ptr<renderer::Image>, bool)>;
    // Fetches a picture and calls back on the frame thread.
    using ImageFetcher = std::function<void(const std::string& url, ImageCallback callback)>;

    struct ImageURIs {
        std::string webp;
        std::string png;
    };

    class RemoteImagesDescriptor {
    public:
        // Anything but a JSON object gives an empty descriptor; every code point named joins
        // symbols.
        RemoteImagesDescriptor(const std::string& json, std::set<std::uint32_t>& symbols);
        ~RemoteImagesDescriptor();
        RemoteImagesDescriptor(const RemoteImagesDescriptor&) = delete;
        RemoteImagesDescriptor& operator=(const RemoteImagesDescriptor&) = delete;

        // The picture's place, reserved and fetched on first request; null when unknown or
        // when no texture can hold it.
        const RemoteImage* getImage(std::uint32_t size, std::uint32_t codePoint);

        std::vector<renderer::api::ITexture2D*> textures;
        std::vector<std::unique_ptr<RemoteImage>> images;
        std::int32_t cursorX = 0;
        std::int32_t shelfY = 0;
        std::int32_t atlasSize = 0;
        std::int32_t shelfHeight = 0;
        std::unordered_map<std::uint32_t, std::unordered_map<std::uint32_t, ImageURIs>> uris;

    private:
        // Completions hold this weakly: a late picture for a font that is gone is dropped.
        std::shared_ptr<int> m_alive = std::make_shared<int>(0);
        std::unordered_map<std::uint64_t, const RemoteImage*> m_placed;
        const renderer::api::IDevice* m_device;
    };

    explicit MVRasterFont(const std::string& name);

    bool hasGlyph(const GlyphId& id) override;
    bool generateGlyph(const GlyphId& id) override;
    const Symbol* getRepresentation(const GlyphId& id) override;

    const std::set<std::uint32_t>& getSymbols() const { return symbols; }
    const std::vector<std::uint32_t>& getSizes() const { return sizes; }
    float getBaseline() const { return baseline; }
    RemoteImagesDescriptor* getRemoteImages() const { return remoteImages.get(); }
    // The picture size drawn for a pixel height at the current scale factor; 0 when none.
    std::uint32_t chooseSize(std::uint64_t pixelHeight) const;

    // Reads a configuration text into the font (the "_font.cfg" format).
    void parseConfiguration(const std::string& text);

    // Tests replace the device and the fetcher; null restores the defaults (the application's
    // device, the image loader).
    static void setDeviceOverride(const renderer::api::IDevice* device);
    static void setImageFetcher(ImageFetcher fetcher);

private:
    std::string rasterName;
    std::set<std::uint32_t> symbols;
    std::vector<std::uint32_t> sizes;
    float baseline = 0.2f;
    std::unique_ptr<RemoteImagesDescriptor> remoteImages;
};

} // namespace F2
