#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "f2/core/ResourceLoader.h"
#include "mv/data/MVMemoryDataSource.h"
#include "mv/io/Directory.h"
#include "mv/io/File.h"

namespace F2 {
namespace {

class FakeArchive : public IResourceArchive {
public:
    std::map<std::string, std::string> items;
    bool checkResource(const std::string& name) const override { return items.count(name) != 0; }
    std::shared_ptr<MVDataSource> getResourceStream(const std::string& name) const override
    {
        const auto found = items.find(name);
        return found == items.end() ? nullptr : makeSource(found->second);
    }
    static std::shared_ptr<MVDataSource> makeSource(const std::string& text);
};

class FakeResolver : public IResourceResolver {
public:
    FakeResolver(int priority, std::map<std::string, std::string> items) : m_priority(priority), m_items(std::move(items)) {}
    bool supportsResourceType(ResourceType type) const override { return type != ResourceType::Script; }
    int getPriority(ResourceType) const override { return m_priority; }
    bool hasResource(ResourceType, const std::string& name) const override
    {
        ++asked;
        return m_items.count(name) != 0;
    }
    std::shared_ptr<MVDataSource> loadResourceData(ResourceType, const std::string& name) const override
    {
        const auto found = m_items.find(name);
        return found == m_items.end() ? nullptr : FakeArchive::makeSource(found->second);
    }
    mutable int asked = 0;

private:
    int m_priority;
    std::map<std::string, std::string> m_items;
};

std::shared_ptr<MVDataSource> FakeArchive::makeSource(const std::string& text)
{
    return std::make_shared<MVMemoryDataSource>(text.data(), text.size(), true);
}

TEST(ResourceLoaderTest, DeducesTypeFromLowerCasedExtension)
{
    ResourceLoader loader(nullptr);
    const struct {
        const char* name;
        ResourceType type;
    } cases[] = {
        {"main.vui", ResourceType::Layout},      {"icon.PNG", ResourceType::Image},   {"a/b.JpEg", ResourceType::Image},
        {"x.ico", ResourceType::Image},          {"x.jpg", ResourceType::Image},      {"s.fshader", ResourceType::Shader},
        {"s.vshader", ResourceType::Shader},     {"t.lua", ResourceType::Script},     {"t.txt", ResourceType::Text},
        {"noextension", ResourceType::Unknown},  {"", ResourceType::Unknown},         {"a.png.bak", ResourceType::Unknown},
        {"archive.tar.TXT", ResourceType::Text}, {".vui", ResourceType::Layout},      {"trailing.", ResourceType::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loader.deduceResourceType(c.name), c.type) << c.name;
}

TEST(ResourceLoaderTest, RegistrationAndRemovalOrder)
{
    FakeArchive archive;
    ResourceLoader loader(&archive);
    FakeResolver a(1, {}), b(1, {}), c(1, {});
    EXPECT_TRUE(loader.registerResolver(&a));
    EXPECT_FALSE(loader.registerResolver(&a));
    EXPECT_TRUE(loader.registerResolver(&b));
    EXPECT_TRUE(loader.registerResolver(&c));
    ASSERT_EQ(loader.resolvers().size(), 4u);
    const IResourceResolver* defaultResolver = loader.resolvers()[0];

    EXPECT_TRUE(loader.removeResolver(&a));
    EXPECT_FALSE(loader.removeResolver(&a));
    const std::vector<const IResourceResolver*> expected = {defaultResolver, &c, &b};
    EXPECT_EQ(loader.resolvers(), expected);
}

TEST(ResourceLoaderTest, PrioritiesDecideAndLosersAreNotAsked)
{
    FakeArchive archive;
    archive.items = {{"both.txt", "archive"}, {"logo.png", "archive-image"}};
    ResourceLoader loader(&archive);

    FakeResolver sameAsDefault(0, {{"both.txt", "zero"}, {"only.txt", "zero-only"}});
    loader.registerResolver(&sameAsDefault);
    EXPECT_EQ(loader.loadResourceAs<std::string>("both.txt"), "archive");
    EXPECT_EQ(loader.loadResourceAs<std::string>("only.txt"), "zero-only");
    EXPECT_EQ(sameAsDefault.asked, 1); // only asked when the default did not have the name

    FakeResolver higher(1, {{"both.txt", "one"}});
    loader.registerResolver(&higher);
    EXPECT_EQ(loader.getResolver(ResourceType::Text, "both.txt"), &higher);
    EXPECT_EQ(loader.loadResourceAs<std::string>("both.txt"), "one");
    // A resolver that does not support the kind is skipped.
    EXPECT_EQ(loader.getResolver(ResourceType::Script, "both.txt"), loader.resolvers()[0]);
    EXPECT_EQ(loader.loadResourceAs<std::string>("logo.png"), "archive-image");

    EXPECT_FALSE(loader.hasResource("missing.txt"));
    EXPECT_EQ(loader.loadResource("missing.txt"), nullptr);
    EXPECT_EQ(loader.loadResourceAs<std::string>("missing.txt"), "");
}

TEST(ResourceLoaderTest, DiskFilesOnlyForImagesAndWholeBlocks)
{
    const char* base = std::getenv("TMPDIR");
    std::string dir = std::string(base && *base ? base : "/tmp") + "/resloader-XXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string image = dir + "/pic.PNG";
    const std::string layout = dir + "/page.vui";
    const std::string block(4096, 'x');
    ASSERT_TRUE(io::File::save(image, block.data(), 4096));
    ASSERT_TRUE(io::File::save(layout, "<vui/>", 6));

    FakeArchive archive;
    archive.items = {{"block.txt", block}};
    ResourceLoader loader(&archive);
    EXPECT_TRUE(loader.hasResource(image));
    EXPECT_EQ(loader.loadResourceAs<std::string>(image), block);
    EXPECT_FALSE(loader.hasResource(layout));
    EXPECT_EQ(loader.loadResource(layout), nullptr);
    EXPECT_EQ(loader.loadResourceAs<std::string>("block.txt"), block);
    EXPECT_EQ(loader.loadResourceAs<io::ByteArray>("block.txt").size(), 4096u);

    // Peeking a loaded stream does not consume it.
    auto source = loader.loadResource("block.txt");
    ASSERT_NE(source, nullptr);
    char head[4] = {};
    EXPECT_EQ(source->peek(head, 4), 4u);
    EXPECT_EQ(source->readAll<std::string>(), block);

    std::filesystem::remove_all(dir);
}

TEST(ResourceLoaderTest, ProcessLoaderIsClearedWithItsOwner)
{
    {
        ResourceLoader loader(nullptr);
        SetResourceLoader(&loader);
        EXPECT_EQ(GetResourceLoader(), &loader);
    }
    EXPECT_EQ(GetResourceLoader(), nullptr);
}

} // namespace
} // namespace F2
