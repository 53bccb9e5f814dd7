#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "f2/renderer/textures/Image.h"
#include "f2/renderer/textures/TextureAtlas.h"
#include "f2/renderer/textures/TextureAtlasItem.h"

namespace F2::renderer {

namespace api {
class IDevice;
class IResourceStateListener;
} // namespace api

// The registry that turns texture names into atlas items: static sprite sheets from the
// resource archive, the built-in items, and pictures loaded on demand into dynamic atlases.
//
// Threads: the frame thread only.
class TextureManager {
public:
    using SamplingOptions = std::uint32_t;

    struct DynamicAtlasNode {
        std::string name;
        std::string sizeKey;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        SamplingOptions options = 0;
        TextureAtlas::Node atlasNode;
    };
    struct ReleasableAtlasItem {
        DynamicAtlasNode node;
        std::int32_t refCount = 1;
    };
    struct AsyncTextureRequest {
        std::vector<TextureAtlasItem*> items;
        std::vector<std::function<void(bool)>> callbacks;
        std::uint32_t attempts = 0;
        std::string name;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool releasable = false;
        SamplingOptions options = 0;
    };

    // What the manager needs from the rest of the application; tests replace any of it.
    struct Environment {
        // Loads a picture and calls back on the frame thread.
        std::function<void(const std::string& name, std::uint32_t width, std::uint32_t height, SamplingOptions,
                           std::function<void(std::unique_ptr<Image>, bool)>)>
            loadImage;
        // Runs work on the frame thread after a delay of frame time.
        std::function<void(std::chrono::nanoseconds, std::function<void()>)> defer;
        // Asks whether the network is up; the answer may come on any thread.
        std::function<void(std::function<void(bool)>)> isOnline;
        // The archive's MD5 of a resource (32 hex characters), empty when unknown.
        std::function<std::string(const std::string&)> resourceMD5;
        // Where BC7 copies of static textures are kept.
        std::string cacheDirectory;
        // Runs a BC7 compression job off the frame thread.
        std::function<void(std::function<void()>)> runInBackground;
    };
    static Environment defaultEnvironment();

    explicit TextureManager(api::IDevice* device, Environment environment = defaultEnvironment());
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    void loadResources();
    void loadNameAlias();
    bool loadTexture(const std::string& name);

    const TextureAtlasItem* getTexture(const std::string& name, const std::string& placeholder, bool releasable,
                                       std::uint32_t width, std::uint32_t height, SamplingOptions options);
    const TextureAtlasItem* getTexture(const std::string& name, const std::string& placeholder,
                                       std::function<void(bool)>&& callback, bool releasable, std::uint32_t width,
                                       std::uint32_t height, SamplingOptions options);
    const TextureAtlasItem* getTexture(const std::string& name) { return getTexture(name, {}, false, 0, 0, 0); }
    const TextureAtlasItem* getLoadedTexture(const std::string& name, bool releasable, std::uint32_t width,
                                             std::uint32_t height, SamplingOptions options);
    const TextureAtlasItem* loadLocalTexture(const std::string& name, bool releasable, std::uint32_t width,
                                             std::uint32_t height, SamplingOptions options);
    const TextureAtlasItem* loadWebTexture(const std::string& url, const std::string& placeholder, bool releasable,
                                           std::uint32_t width, std::uint32_t height, SamplingOptions options);
    bool hasItem(const std::string& name, const std::string& sizeKey) const;
    api::ITexture2D* getFirstStaticTexture() const;

    TextureAtlas::Node allocateAtlasNode(ImageFormat format, short width, short height, bool releasable);
    bool releaseTexture(const TextureAtlasItem* item, bool force);
    void restoreDynamicItem(const DynamicAtlasNode& node);
    void startUpdateUnavailable();
    void updateUnavailableItems();

    // For tests and diagnostics.
    std::size_t dynamicAtlasCount() const { return m_dynamicAtlases.size(); }
    const TextureAtlas& dynamicAtlas(std::size_t i) const { return *m_dynamicAtlases[i]; }
    std::size_t unavailableCount() const { return m_unavailableRequests.size(); }
    std::size_t requestCount() const { return m_requests.size(); }
    const std::unordered_map<std::string, std::string>& aliases() const { return m_aliases; }

    // BC7 copy of a static texture: <cache directory>/<name>.bc7.
    std::string bc7CachePath(const std::string& name) const;

private:
    void loadImageAsync(const std::string& name, bool releasable, std::uint32_t width, std::uint32_t height,
                        SamplingOptions options);
    void completeLoad(const std::string& name, bool releasable, std::uint32_t width, std::uint32_t height,
                      SamplingOptions options, std::unique_ptr<Image> image, bool present);
    bool registerItem(const std::string& name, const std::string& sizeKey, TextureAtlasItem* item);
    const TextureAtlasItem* makeLoadingItem(const std::string& path, const TextureAtlasItem& base, bool releasable,
                                            std::uint32_t width, std::uint32_t height, SamplingOptions options);
    void restoreAtlas(api::ITexture2D* texture);
    std::string readResource(const std::string& name) const;
    bool isBuiltIn(const TextureAtlasItem* item) const;
    void onUnavailableTimer();

    api::IDevice* m_device;
    Environment m_env;
    std::unordered_map<std::string, std::unordered_map<std::string, const TextureAtlasItem*>> m_items;
    std::unordered_map<std::string, AsyncTextureRequest> m_unavailableRequests;
    std::deque<api::ITexture2D*> m_staticTextures;
    std::deque<std::unique_ptr<api::IResourceStateListener>> m_resourceListeners;
    // Atlases are held by pointer so each restore listener can go with its own atlas.
    std::deque<std::unique_ptr<TextureAtlas>> m_dynamicAtlases;
    std::unordered_map<const TextureAtlas*, api::IResourceStateListener*> m_atlasListeners;
    std::unordered_map<std::string, AsyncTextureRequest> m_requests;
    std::deque<DynamicAtlasNode> m_dynamicNodes;
    std::unordered_map<std::string, std::string> m_aliases;
    std::unordered_map<const TextureAtlasItem*, ReleasableAtlasItem> m_releasableItems;
    std::vector<std::uint8_t> m_clearBuffer;
    bool m_unavailableUpdateScheduled = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace F2::renderer
