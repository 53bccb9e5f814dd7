#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <cstring>
#include <map>

#include <lodepng.h>

#include "f2/core/ResourceLoader.h"
#include "f2/renderer/bc/BlockCompression.h"
#include "f2/renderer/textures/ImageLoader.h"
#include "f2/renderer/textures/TextureManager.h"
#include "f2/renderer/textures/testing/FakeTextureDevice.h"
#include "mv/data/MVMemoryDataSource.h"

using namespace F2::renderer;
using F2::renderer::testing::FakeTexture;
using F2::renderer::testing::FakeTextureDevice;
namespace fs = std::filesystem;

namespace {

// Hands out at most 100 bytes per read, as a slow stream does.
class TricklingSource : public F2::MVDataSource {
public:
    explicit TricklingSource(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t read(void* destination, std::uint64_t count) override
    {
        const auto n = std::min<std::uint64_t>({count, 100, m_bytes.size() - m_position});
        std::memcpy(destination, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }
    std::uint64_t peek(void*, std::uint64_t) override { return 0; }
    bool mark(std::uint64_t) override { return false; }
    bool reset() override { return false; }
    void close() override {}

private:
    std::string m_bytes;
    std::size_t m_position = 0;
};

class FakeArchive : public F2::IResourceArchive {
public:
    bool checkResource(const std::string& name) const override { return files.count(name) != 0; }
    std::shared_ptr<F2::MVDataSource> getResourceStream(const std::string& name) const override
    {
        const auto it = files.find(name);
        if (it == files.end())
            return nullptr;
        if (trickle)
            return std::make_shared<TricklingSource>(it->second);
        return std::make_shared<F2::MVMemoryDataSource>(it->second.data(), it->second.size(), true);
    }
    std::map<std::string, std::string> files;
    bool trickle = false;
};

std::string png(unsigned width, unsigned height, std::uint8_t value = 90)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, value);
    std::vector<std::uint8_t> out;
    lodepng::encode(out, rgba, width, height, LCT_RGBA, 8);
    return std::string(out.begin(), out.end());
}

std::unique_ptr<Image> image(unsigned width, unsigned height, std::uint8_t value = 50)
{
    auto result = std::make_unique<Image>();
    result->assign(width, height, RGBA, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, value));
    return result;
}

struct PendingLoad {
    std::string name;
    std::uint32_t width, height, options;
    std::function<void(std::unique_ptr<Image>, bool)> done;
};

class TextureManagerTest : public ::testing::Test {
protected:
    TextureManagerTest() : loader(&archive)
    {
        F2::SetResourceLoader(&loader);
        cacheDir = fs::temp_directory_path() / ("kestrel-tm-" + std::to_string(::getpid()));
        fs::create_directories(cacheDir);
        archive.files["attribute_alias.json"] = R"({"patch3":"9patch:3 scale:2x","patch10":"9patch:10 scale:2x"})";
    }
    ~TextureManagerTest() override
    {
        manager.reset();
        F2::SetResourceLoader(nullptr);
        fs::remove_all(cacheDir);
    }

    TextureManager::Environment environment()
    {
        TextureManager::Environment env;
        env.loadImage = [this](const std::string& name, std::uint32_t w, std::uint32_t h, std::uint32_t o,
                               std::function<void(std::unique_ptr<Image>, bool)> done) {
            loads.push_back({name, w, h, o, std::move(done)});
        };
        env.defer = [this](std::chrono::nanoseconds delay, std::function<void()> work) {
            deferred.push_back({delay, std::move(work)});
        };
        env.isOnline = [this](std::function<void(bool)> answer) { answer(online); };
        env.resourceMD5 = [](const std::string&) { return std::string("0123456789abcdef0123456789abcdef"); };
        env.cacheDirectory = cacheDir.string();
        env.runInBackground = [this](std::function<void()> job) {
            ++jobs;
            job();
        };
        return env;
    }

    TextureManager& make()
    {
        manager = std::make_unique<TextureManager>(&device, environment());
        return *manager;
    }

    // Answers the oldest pending load.
    void deliver(std::unique_ptr<Image> result, bool present = true)
    {
        ASSERT_FALSE(loads.empty());
        auto load = std::move(loads.front());
        loads.pop_front();
        load.done(std::move(result), present);
    }

    void runDeferred()
    {
        auto due = std::move(deferred);
        deferred.clear();
        for (auto& [delay, work] : due)
            work();
    }

    FakeArchive archive;
    F2::ResourceLoader loader;
    FakeTextureDevice device;
    fs::path cacheDir;
    std::deque<PendingLoad> loads;
    std::vector<std::pair<std::chrono::nanoseconds, std::function<void()>>> deferred;
    bool online = true;
    int jobs = 0;
    std::unique_ptr<TextureManager> manager;
};

} // namespace

TEST_F(TextureManagerTest, StaticAtlasItems)
{
    archive.files["atlas_a.png"] = png(64, 32);
    archive.files["atlas_b.png"] = png(128, 128);
    archive.files["atlasses.json"] = "\xEF\xBB\xBF" R"({
        "atlas_a": [{"name":"LOOKUP","x":0,"y":0,"w":3,"h":11}, {"name":"icons/arrow","x":4,"y":0,"w":16,"h":8},
                    {"name":"shared","x":32,"y":16,"w":32,"h":16}],
        "atlas_b": [{"name":"LOOKUP","x":0,"y":0,"w":3,"h":11}, {"name":"shared","x":8,"y":8,"w":4,"h":4}],
        "atlas_missing": [{"name":"ghost","x":0,"y":0,"w":1,"h":1}]})";
    auto& tm = make();

    EXPECT_FALSE(tm.hasItem("LOOKUP", ""));
    EXPECT_FALSE(tm.hasItem("ghost", ""));
    const auto* arrow = tm.getTexture("icons/arrow");
    const auto* twin = tm.getTexture("icons:arrow");
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(twin, nullptr);
    EXPECT_NE(arrow, twin);
    EXPECT_EQ(arrow->left, 4 * 32768 / 64);
    EXPECT_EQ(arrow->right, arrow->left + 16 * 32768 / 64);
    EXPECT_EQ(arrow->flags, 0x1c0u);
    EXPECT_EQ(twin->right, arrow->right);

    const auto* shared = tm.getTexture("shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->texture, arrow->texture) << "the first atlas listed wins";
    // An item reaching the right or bottom edge ends at 32767, not at a wrapped -32768.
    EXPECT_EQ(shared->right, 32767);
    EXPECT_EQ(shared->bottom, 32767);

    EXPECT_EQ(tm.getFirstStaticTexture()->getWidth(), 128u) << "the last page loaded";
    EXPECT_EQ(tm.getTexture("black"), &TextureAtlasItem::Black);
    EXPECT_EQ(tm.aliases().size(), 2u);
}

TEST_F(TextureManagerTest, NoStaticTexturesWithoutAtlasses)
{
    archive.files["atlasses.json"] = "{not json";
    auto& tm = make();
    EXPECT_EQ(tm.getFirstStaticTexture(), nullptr);
    EXPECT_EQ(tm.getTexture(""), nullptr);
    EXPECT_EQ(tm.getTexture("missing_local_name"), nullptr);
}

TEST_F(TextureManagerTest, OptionsMakeANewItemOnce)
{
    archive.files["atlas_a.png"] = png(64, 64);
    archive.files["atlasses.json"] = R"({"atlas_a":[{"name":"panel","x":0,"y":16,"w":30,"h":30}]})";
    auto& tm = make();
    const auto* patched = tm.getTexture("panel patch10");
    ASSERT_NE(patched, nullptr);
    EXPECT_NE(patched, tm.getTexture("panel"));
    EXPECT_EQ(patched->flags & UseNinePatch, static_cast<std::uint32_t>(UseNinePatch));
    EXPECT_EQ(patched->ninePatch.left, 10);
    EXPECT_EQ(tm.getTexture("panel patch10"), patched);
}

TEST_F(TextureManagerTest, PlaceholdersAndWebLoads)
{
    archive.files["atlas_a.png"] = png(64, 64);
    archive.files["atlasses.json"] = R"({"atlas_a":[{"name":"avatar","x":0,"y":16,"w":8,"h":8}]})";
    auto& tm = make();
    const auto* avatar = tm.getTexture("avatar");

    const auto* web = tm.getTexture("https://img.test/a.png placeholder:avatar");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->texture, avatar->texture) << "drawn as its placeholder while loading";
    EXPECT_NE(web->flags & Loading, 0u);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads.front().name, "https://img.test/a.png");

    EXPECT_EQ(tm.getTexture("no_such_local", "avatar", false, 0, 0, 0), avatar);

    bool answered = false;
    bool answer = false;
    tm.getTexture("https://img.test/a.png", "", [&](bool ok) { answered = true; answer = ok; }, false, 0, 0, 0);
    EXPECT_FALSE(answered);
    deliver(image(20, 10));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(answer);
    EXPECT_EQ(web->flags & Loading, 0u);
    EXPECT_EQ(web->width, 20);
    EXPECT_EQ(web->flags & 0x1c0u, 0x1c0u);
    // Dynamic items scale by 32767.
    const auto* texture = static_cast<const FakeTexture*>(web->texture);
    EXPECT_EQ(web->right - web->left, static_cast<int>(20u * 32767u / texture->getWidth()));

    bool immediate = false;
    tm.getTexture("avatar", "", [&](bool ok) { immediate = ok; }, false, 0, 0, 0);
    EXPECT_TRUE(immediate);
}

TEST_F(TextureManagerTest, AtlasSizes)
{
    auto& tm = make();
    // One format each, so no case lands in an atlas an earlier one made.
    struct Case {
        ImageFormat format;
        short width, height;
        std::uint32_t atlasWidth, atlasHeight;
    } cases[] = {{RGBA, 2049, 10, 4096, 2048}, {RGB, 2048, 10, 4096, 2048}, {LA, 100, 100, 2048, 2048}};
    for (const auto& c : cases) {
        const auto node = tm.allocateAtlasNode(c.format, c.width, c.height, true);
        ASSERT_NE(node.texture, nullptr);
        EXPECT_EQ(node.texture->getWidth(), c.atlasWidth) << c.width;
        EXPECT_EQ(node.texture->getHeight(), c.atlasHeight) << c.width;
    }
    device.capabilities.maxTextureSize = 2048;
    EXPECT_EQ(tm.allocateAtlasNode(Alpha, 2048, 10, false).texture, nullptr);
}

TEST_F(TextureManagerTest, SixTriesThenOneFalse)
{
    auto& tm = make();
    int calls = 0;
    bool last = true;
    const auto* item =
        tm.getTexture("https://img.test/broken.png", "", [&](bool ok) { ++calls; last = ok; }, false, 0, 0, 0);
    int tries = 0;
    while (!loads.empty()) {
        ++tries;
        deliver(nullptr, false);
        runDeferred();
    }
    EXPECT_EQ(tries, 6);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(last);
    EXPECT_NE(item->flags & Unavailable, 0u);
    EXPECT_EQ(tm.unavailableCount(), 0u) << "present false is not set aside";
}

TEST_F(TextureManagerTest, OnlineRetryOfSetAsideLoads)
{
    auto& tm = make();
    const auto* item = tm.getTexture("https://img.test/later.png");
    for (int i = 0; i < 6; ++i) {
        deliver(nullptr, true);
        if (i < 5)
            runDeferred();
    }
    // The last failure armed the 5-second cycle.
    ASSERT_EQ(tm.unavailableCount(), 1u);
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_EQ(deferred.front().first, std::chrono::seconds(5));
    online = false;
    runDeferred();
    EXPECT_TRUE(loads.empty());
    ASSERT_EQ(deferred.size(), 1u) << "offline: armed again";
    online = true;
    runDeferred();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_NE(item->flags & Loading, 0u);
    EXPECT_EQ(item->flags & Unavailable, 0u);
    deliver(image(8, 8));
    EXPECT_EQ(item->flags & (Loading | Unavailable), 0u);
    EXPECT_EQ(item->width, 8);
}

TEST_F(TextureManagerTest, ReleasedWhileLoadingIsFreedWhenPlacedAndLastAtlasGoes)
{
    auto& tm = make();
    const auto* keep = tm.getTexture("https://img.test/keep.png", "", true, 0, 0, 0);
    deliver(image(16, 16));
    ASSERT_EQ(tm.dynamicAtlasCount(), 1u);

    const auto* item = tm.getTexture("https://img.test/x.png", "", true, 0, 0, 0);
    EXPECT_TRUE(tm.releaseTexture(item, false)) << "still loading: only the count drops";
    EXPECT_TRUE(tm.hasItem("https://img.test/x.png", ""));
    deliver(image(16, 16));
    EXPECT_FALSE(tm.hasItem("https://img.test/x.png", ""));
    EXPECT_EQ(tm.dynamicAtlas(0).getItemCount(), 1);

    EXPECT_FALSE(tm.releaseTexture(&TextureAtlasItem::Black, false)) << "not releasable";
    EXPECT_TRUE(tm.releaseTexture(keep, false));
    EXPECT_EQ(tm.dynamicAtlasCount(), 0u) << "the last empty atlas is removed";
    EXPECT_EQ(device.live.size(), 0u);
}

TEST_F(TextureManagerTest, RestoreReuploadsDynamicItems)
{
    auto& tm = make();
    const auto* item = tm.getTexture("https://img.test/r.png");
    deliver(image(8, 8, 123));
    auto* texture = const_cast<FakeTexture*>(static_cast<const FakeTexture*>(item->texture));
    // One pixel in from the corner, clear of rounding in the coordinates.
    const auto x = static_cast<std::uint32_t>(item->left) * texture->getWidth() / 32767 + 1;
    const auto y = static_cast<std::uint32_t>(item->top) * texture->getHeight() / 32767 + 1;
    texture->loseAndRestore();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads.front().name, "https://img.test/r.png");
    deliver(image(8, 8, 123));
    EXPECT_EQ(texture->texel(x, y)[0], 123);
}

TEST_F(TextureManagerTest, BC7CacheOnlyForMultiplesOfFour)
{
    device.supportsBC7 = true;
    archive.files["odd.png"] = png(30, 30);
    archive.files["even.png"] = png(32, 32);
    auto& tm = make();
    EXPECT_TRUE(tm.loadTexture("odd.png"));
    EXPECT_FALSE(fs::exists(tm.bc7CachePath("odd.png")));
    EXPECT_TRUE(tm.loadTexture("even.png"));
    ASSERT_TRUE(fs::exists(tm.bc7CachePath("even.png")));
    EXPECT_EQ(fs::file_size(tm.bc7CachePath("even.png")), 48u + 32 * 32);
    const int before = jobs;
    EXPECT_TRUE(tm.loadTexture("even.png"));
    EXPECT_EQ(jobs, before) << "the second run reads the cached blocks";
    EXPECT_EQ(tm.getFirstStaticTexture()->getDescription().format, F2::renderer::api::TextureFormatBC7);

    device.supportsBC7 = false;
    fs::remove(tm.bc7CachePath("odd.png"));
    EXPECT_TRUE(tm.loadTexture("even.png"));
    EXPECT_EQ(tm.getFirstStaticTexture()->getDescription().format, F2::renderer::api::TextureFormatRGBA8);
}

TEST_F(TextureManagerTest, CallbackOfALocalLoadIsFiledUnderTheLoadsOwnKey)
{
    archive.files["pictures/pic.png"] = png(8, 8);
    auto& tm = make();
    int calls = 0;
    bool result = false;
    // Loaded as "pictures/pic.png" although asked for without the extension.
    const auto* item = tm.getTexture("pictures/pic", "", [&](bool ok) { ++calls; result = ok; }, false, 0, 0, 0);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads.front().name, "pictures/pic.png");
    deliver(image(8, 8));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    EXPECT_EQ(tm.requestCount(), 0u) << "no request entry is left behind";
}

TEST_F(TextureManagerTest, ShortReadsDoNotCutResources)
{
    archive.trickle = true;
    archive.files["atlas_a.png"] = png(64, 64);
    archive.files["atlasses.json"] =
        R"({"atlas_a":[{"name":"LOOKUP","x":0,"y":0,"w":3,"h":11},{"name":"first","x":4,"y":0,"w":8,"h":8},)"
        R"({"name":"second_item_with_a_long_name_past_the_first_hundred_bytes","x":16,"y":0,"w":8,"h":8}]})";
    auto& tm = make();
    EXPECT_TRUE(tm.hasItem("second_item_with_a_long_name_past_the_first_hundred_bytes", ""));
    EXPECT_NE(tm.getFirstStaticTexture(), nullptr) << "the page decodes from a trickling stream too";
}
