// Reads arbitrary text as "atlasses.json" through the texture manager.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <lodepng.h>

#include "f2/core/ResourceLoader.h"
#include "f2/renderer/textures/TextureManager.h"
#include "f2/renderer/textures/testing/FakeTextureDevice.h"
#include "mv/data/MVMemoryDataSource.h"

namespace {

class Archive : public F2::IResourceArchive {
public:
    bool checkResource(const std::string& name) const override { return files.count(name) != 0; }
    std::shared_ptr<F2::MVDataSource> getResourceStream(const std::string& name) const override
    {
        const auto it = files.find(name);
        return it == files.end() ? nullptr
                                 : std::make_shared<F2::MVMemoryDataSource>(it->second.data(), it->second.size(), true);
    }
    std::map<std::string, std::string> files;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Archive archive = [] {
        Archive a;
        std::vector<std::uint8_t> rgba(16 * 16 * 4, 1);
        std::vector<std::uint8_t> png;
        lodepng::encode(png, rgba, 16, 16, LCT_RGBA, 8);
        a.files["a.png"] = std::string(png.begin(), png.end());
        return a;
    }();
    static F2::ResourceLoader loader(&archive);
    F2::SetResourceLoader(&loader);
    archive.files["atlasses.json"] = std::string(reinterpret_cast<const char*>(data), size);
    F2::renderer::testing::FakeTextureDevice device;
    F2::renderer::TextureManager::Environment env;
    env.loadImage = [](const std::string&, std::uint32_t, std::uint32_t, std::uint32_t,
                       std::function<void(std::unique_ptr<F2::renderer::Image>, bool)>) {};
    env.defer = [](std::chrono::nanoseconds, std::function<void()>) {};
    env.isOnline = [](std::function<void(bool)>) {};
    F2::renderer::TextureManager manager(&device, env);
    (void)manager.getTexture("a");
    return 0;
}
