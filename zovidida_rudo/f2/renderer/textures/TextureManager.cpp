#include "f2/renderer/textures/TextureManager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include <rapidjson/document.h>

#include "f2/core/AppCoreCommon.h"
#include "f2/core/ResourceLoader.h"
#include "f2/renderer/api/IDevice.h"
#include "f2/renderer/api/Resources.h"
#include "f2/renderer/bc/BlockCompression.h"
#include "f2/renderer/textures/ImageLoader.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/MVThreadManager.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer {

namespace {

constexpr std::uint32_t FormatFlags = HasBlack | HasWhite | HasTransparent;
constexpr std::chrono::nanoseconds RetryDelay{100'000'000};
constexpr std::chrono::nanoseconds UnavailableInterval{5'000'000'000};

// Calls back when the resource's content has been rebuilt; leaves the resource when destroyed.
class RestoredListener : public api::IResourceStateListener {
public:
    RestoredListener(api::IResource* resource, std::function<void(api::IResource*)> onRestored)
        : m_resource(resource), m_onRestored(std::move(onRestored))
    {
        m_resource->registerResourceStateListener(this);
    }
    ~RestoredListener() override { m_resource->removeResourceStateListener(this); }
    void resourceLost(api::IResource*) override {}
    void resourceRestored(api::IResource* resource) override { m_onRestored(resource); }

private:
    api::IResource* m_resource;
    std::function<void(api::IResource*)> m_onRestored;
};

bool usable(const Image* image) { return image != nullptr && image->isUsable(); }

std::int16_t staticCoordinate(std::int16_t value, std::uint32_t side)
{
    // x * 32768 / side; a value at or past the far edge is the far edge, 32767.
    if (value < 0 || static_cast<std::uint32_t>(value) >= side || side == 0)
        return 32767;
    const std::uint32_t scaled = static_cast<std::uint32_t>(value) * 32768u / side;
    return static_cast<std::int16_t>(std::min<std::uint32_t>(scaled, 32767));
}

std::int16_t dynamicCoordinate(std::uint32_t value, std::uint32_t side)
{
    return side == 0 ? 0 : static_cast<std::int16_t>(std::min<std::uint64_t>(value * 32767ull / side, 32767));
}

void applyPlacedFlags(TextureAtlasItem& item, ImageFormat format)
{
    if (format == Alpha) {
        item.flags &= ~static_cast<std::uint32_t>(NeedsBlack | NeedsWhite | NeedsTransparent | HasTransparent | Loading);
        item.flags |= HasTransparent;
    } else {
        item.flags &= ~static_cast<std::uint32_t>(0x3F8);
        item.flags |= FormatFlags;
    }
}

void markUnavailable(TextureAtlasItem& item)
{
    item.flags &= ~static_cast<std::uint32_t>(Loading | Unavailable);
    item.flags |= Unavailable;
}

bool natural(std::uint32_t w, std::uint32_t h) { return w == 0 && h == 0; }

bool keepsNatural(std::uint32_t itemW, std::uint32_t itemH, std::uint32_t w, std::uint32_t h,
                  TextureManager::SamplingOptions options)
{
    const bool smaller = (w != 0 && itemW < w) || (h != 0 && itemH < h);
    const bool larger = (w != 0 && itemW > w) || (h != 0 && itemH > h);
    return ((options & ImageLoader::KeepSmaller) != 0 && smaller) ||
           ((options & ImageLoader::KeepLarger) != 0 && larger);
}

} // namespace

TextureManager::Environment TextureManager::defaultEnvironment()
{
    Environment env;
    env.loadImage = [](const std::string& name, std::uint32_t w, std::uint32_t h, SamplingOptions options,
                       std::function<void(std::unique_ptr<Image>, bool)> done) {
        AsyncImageLoader::loadImageAsync(name, std::move(done), w, h, options);
    };
    env.defer = [](std::chrono::nanoseconds delay, std::function<void()> work) {
        if (auto* core = AppCoreCommon::instance())
            core->addBeforeDrawHandler({std::move(work), delay.count()});
    };
    env.isOnline = [](std::function<void(bool)> answer) { answer(true); };
    env.resourceMD5 = [](const std::string&) { return std::string(); };
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    env.cacheDirectory = (cache != nullptr && *cache != '\0' ? std::string(cache)
                                                              : std::string(home != nullptr ? home : "") + "/.cache") +
                         "/Kestrel";
    env.runInBackground = [](std::function<void()> job) {
        static MVThreadManager pool(0);
        pool.start(std::move(job));
    };
    return env;
}

TextureManager::TextureManager(api::IDevice* device, Environment environment)
    : m_device(device), m_env(std::move(environment))
{
    m_items.max_load_factor(1.0f);
    loadResources();
    loadNameAlias();
    // The built-in colours win over archive sprites of the same name ("black.png" ships).
    using BuiltIn = std::pair<const char*, const TextureAtlasItem*>;
    for (const auto& [name, builtIn] : {BuiltIn{"transparent", &TextureAtlasItem::Transparent},
                                        BuiltIn{"black", &TextureAtlasItem::Black},
                                        BuiltIn{"white", &TextureAtlasItem::White}}) {
        auto& slot = m_items[name][""];
        if (slot != nullptr && !isBuiltIn(slot))
            delete slot;
        slot = builtIn;
    }
}

TextureManager::~TextureManager()
{
    *m_alive = false;
    m_resourceListeners.clear();
    m_atlasListeners.clear();
    for (auto& [name, sizes] : m_items)
        for (auto& [key, item] : sizes)
            if (!isBuiltIn(item))
                delete item;
    m_items.clear();
    for (auto* texture : m_staticTextures)
        m_device->destroyTexture2D(texture);
    m_dynamicAtlases.clear();
}

bool TextureManager::isBuiltIn(const TextureAtlasItem* item) const
{
    return item == &TextureAtlasItem::Transparent || item == &TextureAtlasItem::Black ||
           item == &TextureAtlasItem::White;
}

std::string TextureManager::readResource(const std::string& name) const
{
    auto* loader = GetResourceLoader();
    if (loader == nullptr || !loader->hasResource(name))
        return {};
    const auto stream = loader->loadResource(name);
    if (!stream)
        return {};
    std::string text;
    char block[4096];
    // Until a read gives nothing: a short block in the middle does not end the text.
    for (;;) {
        const auto got = stream->read(block, sizeof(block));
        if (got == 0)
            break;
        text.append(block, static_cast<std::size_t>(got));
    }
    std::size_t skip = 0;
    for (const unsigned char mark : {0xEFu, 0xBBu, 0xBFu})
        if (skip < text.size() && static_cast<unsigned char>(text[skip]) == mark)
            ++skip;
    return text.substr(skip);
}

bool TextureManager::registerItem(const std::string& name, const std::string& sizeKey, TextureAtlasItem* item)
{
    auto& sizes = m_items[name];
    sizes.max_load_factor(1.0f);
    if (sizes.count(sizeKey) != 0)
        return false;
    item->name = name;
    sizes[sizeKey] = item;
    return true;
}

void TextureManager::loadResources()
{
    const std::string text = readResource("atlasses.json");
    if (text.empty())
        return;
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError()) {
        GetLogger()->error("Failed to parse 'atlasses.json'");
        return;
    }
    if (!document.IsObject())
        return;
    for (const auto& atlas : document.GetObject()) {
        const std::string key(atlas.name.GetString(), atlas.name.GetStringLength());
        if (!loadTexture(key + ".webp") && !loadTexture(key + ".png")) {
            GetLogger()->error("Failed to load atlas item: '{}'", key);
            continue;
        }
        if (!atlas.value.IsArray())
            continue;
        api::ITexture2D* texture = m_staticTextures.back();
        const std::uint32_t W = texture->getWidth();
        const std::uint32_t H = texture->getHeight();
        for (const auto& entry : atlas.value.GetArray()) {
            if (!entry.IsObject())
                continue;
            const auto number = [&](const char* field) -> std::int16_t {
                const auto it = entry.FindMember(field);
                if (it == entry.MemberEnd() || !it->value.IsInt64())
                    return 0;
                return static_cast<std::int16_t>(static_cast<std::uint16_t>(it->value.GetInt64() & 0xFFFF));
            };
            const auto nameIt = entry.FindMember("name");
            const std::string name = nameIt != entry.MemberEnd() && nameIt->value.IsString()
                                         ? std::string(nameIt->value.GetString(), nameIt->value.GetStringLength())
                                         : std::string();
            if (name == "LOOKUP")
                continue;
            const std::int16_t x = number("x");
            const std::int16_t y = number("y");
            const std::int16_t w = number("w");
            const std::int16_t h = number("h");
            auto* item = new TextureAtlasItem();
            item->texture = texture;
            item->width = static_cast<std::uint16_t>(w);
            item->height = static_cast<std::uint16_t>(h);
            item->left = staticCoordinate(x, W);
            item->top = staticCoordinate(y, H);
            item->right = static_cast<std::int16_t>(
                std::min<std::int32_t>(item->left + static_cast<std::int32_t>(staticCoordinate(w, W)), 32767));
            item->bottom = static_cast<std::int16_t>(
                std::min<std::int32_t>(item->top + static_cast<std::int32_t>(staticCoordinate(h, H)), 32767));
            item->flags = FormatFlags;
            if (!registerItem(name, "", item)) {
                delete item;
                continue;
            }
            if (name.find('/') != std::string::npos) {
                std::string twin = name;
                std::replace(twin.begin(), twin.end(), '/', ':');
                TextureAtlasItem* copy = item->clone();
                if (!registerItem(twin, "", copy))
                    delete copy;
            }
        }
    }
}

void TextureManager::loadNameAlias()
{
    const std::string text = readResource("attribute_alias.json");
    if (text.empty())
        return;
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return;
    m_aliases.clear();
    for (const auto& member : document.GetObject())
        if (member.value.IsString())
            m_aliases[member.name.GetString()] = member.value.GetString();
}

std::string TextureManager::bc7CachePath(const std::string& name) const
{
    return (std::filesystem::path(m_env.cacheDirectory) / (name + ".bc7")).string();
}

bool TextureManager::loadTexture(const std::string& name)
{
    std::string cachePath;
    std::string md5;
    if (m_device->isTextureFormatSupported(api::TextureFormatBC7)) {
        cachePath = bc7CachePath(name);
        md5 = m_env.resourceMD5 ? m_env.resourceMD5(name) : std::string();
        BlockCompression codec;
        unsigned width = 0;
        unsigned height = 0;
        if (const auto* blocks = codec.loadFile(cachePath, md5, width, height)) {
            GetLogger()->trace("Loading BC7 texture {}", cachePath);
            api::Texture2DDescription description;
            description.width = width;
            description.height = height;
            description.mipLevels = 0;
            description.format = api::TextureFormatBC7;
            description.usage = api::BufferUsageStatic;
            description.cpuAccessFlags = 2;
            description.initialData = blocks;
            if (auto* texture = m_device->createTexture2D(description)) {
                m_staticTextures.push_back(texture);
                return true;
            }
        }
    }
    Image image(name);
    if (!image.isUsable())
        return false;
    if (image.getFormat() == RGBA && !cachePath.empty() && md5.size() == 32 && m_env.runInBackground) {
        auto pixels = std::make_shared<std::vector<std::uint8_t>>(image.getPixels());
        const unsigned width = static_cast<unsigned>(image.width());
        const unsigned height = static_cast<unsigned>(image.height());
        m_env.runInBackground([pixels, width, height, cachePath, md5] {
            GetLogger()->trace("Compressing BC7 texture {}", cachePath);
            BlockCompression codec;
            if (const auto* blocks =
                    codec.compress(BlockCompression::BC7, BlockCompression::Slowest, pixels->data(), width, height)) {
                std::error_code error;
                std::filesystem::create_directories(std::filesystem::path(cachePath).parent_path(), error);
                codec.saveFile(cachePath, md5, blocks, width, height);
            }
        });
    }
    api::Texture2DDescription description;
    description.width = static_cast<std::uint32_t>(image.width());
    description.height = static_cast<std::uint32_t>(image.height());
    description.mipLevels = 0;
    description.format = GetTextureFormat(image.getFormat());
    description.usage = api::BufferUsageStatic;
    description.cpuAccessFlags = 2;
    auto* texture = m_device->createTexture2D(description);
    if (texture == nullptr)
        return false;
    m_staticTextures.push_back(texture);
    image.updateTextureRegion(texture, 0, 0);
    m_resourceListeners.push_back(std::make_unique<RestoredListener>(texture, [texture, name](api::IResource*) {
        Image again(name);
        if (again.isUsable())
            again.updateTextureRegion(texture, 0, 0);
    }));
    return true;
}

api::ITexture2D* TextureManager::getFirstStaticTexture() const
{
    return m_staticTextures.empty() ? nullptr : m_staticTextures.back();
}

bool TextureManager::hasItem(const std::string& name, const std::string& sizeKey) const
{
    const auto it = m_items.find(name);
    return it != m_items.end() && it->second.count(sizeKey) != 0;
}

const TextureAtlasItem* TextureManager::getLoadedTexture(const std::string& name, bool releasable,
                                                         std::uint32_t width, std::uint32_t height,
                                                         SamplingOptions options)
{
    const auto entry = m_items.find(name);
    if (entry == m_items.end())
        return nullptr;
    const TextureAtlasItem* item = nullptr;
    if (const auto sized = entry->second.find(ImageLoader::hash(width, height, options));
        sized != entry->second.end()) {
        item = sized->second;
    } else {
        if (natural(width, height))
            return nullptr;
        const auto base = entry->second.find("");
        if (base == entry->second.end() || (base->second->flags & (Loading | Unavailable)) != 0)
            return nullptr;
        const TextureAtlasItem* candidate = base->second;
        bool serves = !ImageLoader::isAllowScale(candidate->width, candidate->height, width, height);
        if (!serves && options != 0)
            serves = keepsNatural(candidate->width, candidate->height, width, height, options);
        if (!serves)
            return nullptr;
        item = candidate;
    }
    if (const auto record = m_releasableItems.find(item); record != m_releasableItems.end()) {
        if (releasable) {
            ++record->second.refCount;
        } else {
            m_dynamicNodes.push_back(record->second.node);
            m_releasableItems.erase(record);
        }
    }
    return item;
}

const TextureAtlasItem* TextureManager::getTexture(const std::string& name, const std::string& placeholder,
                                                   bool releasable, std::uint32_t width, std::uint32_t height,
                                                   SamplingOptions options)
{
    if (name.empty())
        return nullptr;
    std::string key = name;
    if (const auto* item = getLoadedTexture(key, releasable, width, height, options))
        return item;
    std::string ph = placeholder;
    static const std::string token = " placeholder:";
    if (ph.empty()) {
        if (const auto at = key.find(token); at != std::string::npos) {
            const auto start = at + token.size();
            const auto end = key.find(' ', start);
            ph = key.substr(start, end == std::string::npos ? std::string::npos : end - start);
            key.erase(at, (end == std::string::npos ? key.size() : end) - at);
        }
    }
    const auto firstSpace = key.find(' ');
    if (firstSpace != std::string::npos) {
        const std::string base = key.substr(0, firstSpace);
        if (const auto* b = getTexture(base, ph, false, width, height, options)) {
            const std::string sizeKey = ImageLoader::hash(b->requestedWidth, b->requestedHeight, options);
            if (const auto existing = m_items.find(key); existing != m_items.end())
                if (const auto found = existing->second.find(sizeKey); found != existing->second.end())
                    return found->second;
            auto* copy = new TextureAtlasItem(*b);
            copy->setupFromString(key, m_aliases);
            registerItem(key, sizeKey, copy);
            if ((b->flags & Loading) != 0)
                m_requests[base + sizeKey].items.push_back(copy);
            return copy;
        }
        releasable = false;
    }
    if (ImageLoader::isLocalImage(key)) {
        if (const auto* item = loadLocalTexture(key, releasable, width, height, options))
            return item;
        return ph.empty() ? nullptr : getTexture(ph, {}, false, width, height, options);
    }
    return loadWebTexture(key, ph, releasable, width, height, options);
}

const TextureAtlasItem* TextureManager::getTexture(const std::string& name, const std::string& placeholder,
                                                   std::function<void(bool)>&& callback, bool releasable,
                                                   std::uint32_t width, std::uint32_t height,
                                                   SamplingOptions options)
{
    const TextureAtlasItem* item = getTexture(name, placeholder, releasable, width, height, options);
    if (item != nullptr && (item->flags & Loading) != 0) {
        // Filed under the load's own key (the name the item is registered under), so it is called.
        const std::string sizeKey = ImageLoader::hash(item->requestedWidth, item->requestedHeight, options);
        const std::string loadName = item->name.empty() ? name.substr(0, name.find(' ')) : item->name;
        auto request = m_requests.find(loadName + sizeKey);
        if (request == m_requests.end())
            request = m_requests.find(name.substr(0, name.find(' ')) + sizeKey);
        if (request != m_requests.end()) {
            request->second.callbacks.push_back(std::move(callback));
            return item;
        }
        m_requests[loadName + sizeKey].callbacks.push_back(std::move(callback));
        return item;
    }
    callback(item != nullptr);
    return item;
}

const TextureAtlasItem* TextureManager::makeLoadingItem(const std::string& path, const TextureAtlasItem& base,
                                                        bool releasable, std::uint32_t width, std::uint32_t height,
                                                        SamplingOptions options)
{
    const std::string sizeKey = ImageLoader::hash(width, height, options);
    auto* item = new TextureAtlasItem(base);
    item->flags |= Loading;
    item->requestedWidth = width;
    item->requestedHeight = height;
    if (!registerItem(path, sizeKey, item)) {
        delete item;
        return m_items[path][sizeKey];
    }
    if (releasable)
        m_releasableItems[item] = ReleasableAtlasItem{DynamicAtlasNode{path, sizeKey, width, height, options, {}}, 1};
    m_requests[path + sizeKey].items.push_back(item);
    loadImageAsync(path, releasable, width, height, options);
    return item;
}

const TextureAtlasItem* TextureManager::loadLocalTexture(const std::string& name, bool releasable,
                                                         std::uint32_t width, std::uint32_t height,
                                                         SamplingOptions options)
{
    const std::string decoded = MVStringUtils::urlDecode(name);
    if (const auto* item = getLoadedTexture(decoded, releasable, width, height, options))
        return item;
    const auto available = [](const std::string& path) { return LocalFileAccess::isReadable(path); };
    const std::string path = available(decoded) ? decoded : decoded + ".png";
    if (const auto* item = getLoadedTexture(path, releasable, width, height, options))
        return item;
    if (!available(path))
        return nullptr;
    return makeLoadingItem(path, TextureAtlasItem::Transparent, releasable, width, height, options);
}

const TextureAtlasItem* TextureManager::loadWebTexture(const std::string& url, const std::string& placeholder,
                                                       bool releasable, std::uint32_t width, std::uint32_t height,
                                                       SamplingOptions options)
{
    if (const auto* item = getLoadedTexture(url, releasable, width, height, options))
        return item;
    const TextureAtlasItem* base = placeholder.empty() ? nullptr : getTexture(placeholder, {}, false, 0, 0, 0);
    return makeLoadingItem(url, base != nullptr ? *base : TextureAtlasItem::Transparent, releasable, width, height,
                           options);
}

void TextureManager::loadImageAsync(const std::string& name, bool releasable, std::uint32_t width,
                                    std::uint32_t height, SamplingOptions options)
{
    std::weak_ptr<bool> alive = m_alive;
    m_env.loadImage(name, width, height, options,
                    [this, alive, name, releasable, width, height, options](std::unique_ptr<Image> image,
                                                                            bool present) {
                        if (alive.expired())
                            return;
                        completeLoad(name, releasable, width, height, options, std::move(image), present);
                    });
}

TextureAtlas::Node TextureManager::allocateAtlasNode(ImageFormat format, short width, short height, bool releasable)
{
    for (auto& atlas : m_dynamicAtlases) {
        if (atlas->getTexture() == nullptr ||
            atlas->getTexture()->getDescription().format != GetTextureFormat(format) ||
            atlas->usesMemoryManager() != releasable)
            continue;
        const auto node = atlas->allocate(width, height);
        if (node.texture == nullptr)
            continue;
        if (releasable) {
            constexpr std::uint32_t g = 2;
            const std::size_t needed =
                g * bytesPerPixel(format) * (static_cast<std::size_t>(std::max(width, height)) + g);
            if (m_clearBuffer.size() < needed)
                m_clearBuffer.resize(needed, 0);
            node.texture->update(0, static_cast<std::uint32_t>(node.x + width), static_cast<std::uint32_t>(node.y), g,
                                 static_cast<std::uint32_t>(height), m_clearBuffer.data(), 0);
            node.texture->update(0, static_cast<std::uint32_t>(node.x), static_cast<std::uint32_t>(node.y + height),
                                 static_cast<std::uint32_t>(width) + g, g, m_clearBuffer.data(), 0);
        }
        return node;
    }
    const std::int64_t M = m_device->getDeviceCapabilities().maxTextureSize;
    const std::int64_t L = std::min<std::int64_t>(M, 2048);
    const auto side = [&](std::int64_t n) {
        if (n < L)
            return L;
        std::int64_t p = 1;
        while (p < n + 4)
            p <<= 1;
        return p;
    };
    const std::int64_t atlasWidth = side(width);
    const std::int64_t atlasHeight = side(height);
    if (atlasWidth > M || atlasHeight > M || atlasWidth > 16384 || atlasHeight > 16384)
        return {};
    m_dynamicAtlases.push_back(std::make_unique<TextureAtlas>(m_device, static_cast<short>(atlasWidth),
                                                              static_cast<short>(atlasHeight), 2, format, false,
                                                              releasable));
    TextureAtlas* atlas = m_dynamicAtlases.back().get();
    if (atlas->getTexture() == nullptr) {
        m_dynamicAtlases.pop_back();
        return {};
    }
    api::ITexture2D* texture = atlas->getTexture();
    auto listener = std::make_unique<RestoredListener>(texture, [this, texture](api::IResource*) { restoreAtlas(texture); });
    m_atlasListeners[atlas] = listener.get();
    m_resourceListeners.push_back(std::move(listener));
    return atlas->allocate(width, height);
}

void TextureManager::completeLoad(const std::string& name, bool releasable, std::uint32_t width,
                                  std::uint32_t height, SamplingOptions options, std::unique_ptr<Image> image,
                                  bool present)
{
    const std::string sizeKey = ImageLoader::hash(width, height, options);
    const std::string requestKey = name + sizeKey;
    if (usable(image.get())) {
        const auto node =
            allocateAtlasNode(image->getFormat(), static_cast<short>(image->width()), static_cast<short>(image->height()),
                              releasable);
        GetLogger()->trace("Async texture request for '{}': updating {:x}", name,
                           reinterpret_cast<std::uintptr_t>(node.texture));
        AsyncTextureRequest request;
        if (auto it = m_requests.find(requestKey); it != m_requests.end()) {
            request = std::move(it->second);
            m_requests.erase(it);
        }
        if (node.texture != nullptr && image->updateTextureRegion(node.texture, node.x, node.y)) {
            if (releasable) {
                if (const auto reg = m_items.find(name); reg != m_items.end())
                    if (const auto item = reg->second.find(sizeKey); item != reg->second.end())
                        if (auto record = m_releasableItems.find(item->second); record != m_releasableItems.end()) {
                            record->second.node.atlasNode = node;
                            record->second.node.sizeKey = sizeKey;
                        }
            } else {
                m_dynamicNodes.push_back(DynamicAtlasNode{name, sizeKey, width, height, options, node});
            }
            const std::uint32_t W = node.texture->getWidth();
            const std::uint32_t H = node.texture->getHeight();
            for (TextureAtlasItem* item : request.items) {
                applyPlacedFlags(*item, image->getFormat());
                item->width = static_cast<std::uint16_t>(image->width());
                item->height = static_cast<std::uint16_t>(image->height());
                item->left = dynamicCoordinate(static_cast<std::uint32_t>(node.x), W);
                item->top = dynamicCoordinate(static_cast<std::uint32_t>(node.y), H);
                item->right = static_cast<std::int16_t>(item->left + dynamicCoordinate(item->width, W));
                item->bottom = static_cast<std::int16_t>(item->top + dynamicCoordinate(item->height, H));
                item->texture = node.texture;
                if (releasable) {
                    const auto record = m_releasableItems.find(item);
                    if (record != m_releasableItems.end() && record->second.refCount == 0)
                        releaseTexture(item, true);
                }
            }
            for (auto& callback : request.callbacks)
                callback(true);
            GetLogger()->trace("Async texture request for '{}' completed. (Target texture: {:x})", name,
                               reinterpret_cast<std::uintptr_t>(node.texture));
        } else {
            GetLogger()->error("Failed to update atlas for '{}'", name);
            for (auto& callback : request.callbacks)
                callback(false);
            for (TextureAtlasItem* item : request.items)
                markUnavailable(*item);
        }
        return;
    }

    GetLogger()->error("Failed to load image async '{}' size=({},{}) available={}", name, width, height, present);
    auto& request = m_requests[requestKey];
    if (request.attempts < 5) {
        std::weak_ptr<bool> alive = m_alive;
        m_env.defer(RetryDelay, [this, alive, name, releasable, width, height, options, requestKey] {
            if (alive.expired())
                return;
            auto& entry = m_requests[requestKey];
            ++entry.attempts;
            if (entry.attempts <= 5)
                loadImageAsync(name, releasable, width, height, options);
        });
        return;
    }
    AsyncTextureRequest given = std::move(request);
    m_requests.erase(requestKey);
    for (auto& callback : given.callbacks)
        callback(false);
    for (TextureAtlasItem* item : given.items)
        markUnavailable(*item);
    if (present && !given.items.empty()) {
        auto [entry, created] = m_unavailableRequests.try_emplace(requestKey);
        if (created) {
            entry->second.name = name;
            entry->second.width = width;
            entry->second.height = height;
            entry->second.releasable = releasable;
            entry->second.options = options;
        }
        entry->second.items.insert(entry->second.items.end(), given.items.begin(), given.items.end());
        startUpdateUnavailable();
    }
}

void TextureManager::startUpdateUnavailable()
{
    if (m_unavailableUpdateScheduled)
        return;
    m_unavailableUpdateScheduled = true;
    std::weak_ptr<bool> alive = m_alive;
    m_env.defer(UnavailableInterval, [this, alive] {
        if (!alive.expired())
            onUnavailableTimer();
    });
}

void TextureManager::onUnavailableTimer()
{
    std::weak_ptr<bool> alive = m_alive;
    m_env.isOnline([this, alive](bool online) {
        // The answer is taken on the frame thread by the environment's contract.
        if (alive.expired())
            return;
        if (online) {
            updateUnavailableItems();
            m_unavailableUpdateScheduled = false;
        } else {
            m_unavailableUpdateScheduled = false;
            startUpdateUnavailable();
        }
    });
}

void TextureManager::updateUnavailableItems()
{
    auto pending = std::move(m_unavailableRequests);
    m_unavailableRequests.clear();
    for (auto& [key, setAside] : pending) {
        auto& request = m_requests[key];
        for (TextureAtlasItem* item : setAside.items) {
            item->flags &= ~static_cast<std::uint32_t>(Loading | Unavailable);
            item->flags |= Loading;
            request.items.push_back(item);
        }
        loadImageAsync(setAside.name, setAside.releasable, setAside.width, setAside.height, setAside.options);
    }
}

bool TextureManager::releaseTexture(const TextureAtlasItem* item, bool force)
{
    if (item == nullptr)
        return false;
    const auto record = m_releasableItems.find(item);
    if (record == m_releasableItems.end())
        return false;
    if (force)
        record->second.refCount = 0;
    else
        --record->second.refCount;
    if (record->second.refCount > 0)
        return true;
    if ((item->flags & Loading) != 0 || item->texture == nullptr)
        return true;
    const auto atlas = std::find_if(m_dynamicAtlases.begin(), m_dynamicAtlases.end(), [&](const auto& a) {
        return a->usesMemoryManager() && a->getTexture() == item->texture;
    });
    if (atlas == m_dynamicAtlases.end())
        return false;
    const DynamicAtlasNode node = record->second.node;
    const bool released = (*atlas)->release(node.atlasNode.x, node.atlasNode.y, static_cast<short>(item->width),
                                            static_cast<short>(item->height));
    if (const auto entry = m_items.find(node.name); entry != m_items.end()) {
        entry->second.erase(node.sizeKey);
        if (entry->second.empty())
            m_items.erase(entry);
    }
    m_releasableItems.erase(record);
    TextureAtlas* last = m_dynamicAtlases.back().get();
    if (last->getItemCount() == 0) {
        // The atlas's restore listener goes with it.
        if (const auto listener = m_atlasListeners.find(last); listener != m_atlasListeners.end()) {
            std::erase_if(m_resourceListeners, [&](const auto& l) { return l.get() == listener->second; });
            m_atlasListeners.erase(listener);
        }
        m_dynamicAtlases.pop_back();
    }
    delete item;
    return released;
}

void TextureManager::restoreAtlas(api::ITexture2D* texture)
{
    for (const auto& node : m_dynamicNodes)
        if (node.atlasNode.texture == texture)
            restoreDynamicItem(node);
    for (const auto& [item, record] : m_releasableItems)
        if (record.node.atlasNode.texture == texture)
            restoreDynamicItem(record.node);
}

void TextureManager::restoreDynamicItem(const DynamicAtlasNode& node)
{
    GetLogger()->trace("Restoring '{}'.", node.name);
    std::weak_ptr<bool> alive = m_alive;
    m_env.loadImage(node.name, node.width, node.height, node.options,
                    [alive, node](std::unique_ptr<Image> image, bool) {
                        if (alive.expired())
                            return;
                        if (!usable(image.get())) {
                            GetLogger()->error("Failed to load image '{}' during restore an item", node.name);
                            return;
                        }
                        if (!image->updateTextureRegion(node.atlasNode.texture, node.atlasNode.x, node.atlasNode.y))
                            GetLogger()->critical(
                                "Failed to update texture region while restoring '{}'. Expect it to become transparent",
                                node.name);
                    });
}

} // namespace F2::renderer
