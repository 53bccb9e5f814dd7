#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mv/utils/MVConfiguration.h"
#include "mv/utils/testing/FakeAppHost.h"

namespace F2 {
namespace {

std::string valueOf(const MVConfiguration& config, const std::string& key)
{
    std::string value = "<absent>";
    config.get(key, value);
    return value;
}

TEST(MVConfigurationTest, ParsesKeyValueLines)
{
    struct Case {
        const char* label;
        const char* text;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    const Case cases[] = {
        {"first definition wins", "a > 1\na > 2\n", {{"a", "1"}}},
        {"trimmed, CRLF", "  key  >  some value  \r\n", {{"key", "some value"}}},
        {"hash comment and bare key", "# a > 1\na\n", {}},
        {"empty value", "a >", {{"a", ""}}},
        {"empty key", " > v", {{"", "v"}}},
        {"extra pieces dropped", "a > b > c", {{"a", "b"}}},
        {"line comment", "w > 800 // width\n// h > 600\n", {{"w", "800"}}},
        {"block comment", "/* a > 1\n b > 2 */ c > 3", {{"c", "3"}}},
        {"address keeps its slashes", "url > https://host.example/path // note", {{"url", "https://host.example/path"}}},
        {"inner spaces and tabs", "\tfont name\t>\tNoto Sans  Mono\t", {{"font name", "Noto Sans  Mono"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MVConfiguration config;
        config.parseConfigurationData(c.text);
        std::map<std::string, std::string> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(config.getValues(), expected);
    }
}

TEST(MVConfigurationTest, ParsingNeverReplacesButSetDoes)
{
    MVConfiguration config;
    config.set("renderer", std::string("metal"));
    config.parseConfigurationData("renderer > gl\nother > 1");
    EXPECT_EQ(valueOf(config, "renderer"), "metal");
    config.set("renderer", std::string("gl"));
    EXPECT_EQ(valueOf(config, "renderer"), "gl");
    config.set("fast", true);
    config.set("count", -42);
    EXPECT_EQ(valueOf(config, "fast"), "ON");
    EXPECT_EQ(valueOf(config, "count"), "-42");
    config.set("fast", false);
    EXPECT_EQ(valueOf(config, "fast"), "OFF");
    config.set("literal", "text");
    EXPECT_EQ(valueOf(config, "literal"), "text");
}

TEST(MVConfigurationTest, TypedGetters)
{
    MVConfiguration config;
    config.parseConfigurationData("n > 12abc\nword > abc\nneg > -7\nhuge > 99999999999\n"
                                  "f > 2.5x\non > ON\ntrue > true\none > 1\nlower > on\noff > OFF\nnot > !ON\n"
                                  "notoff > !OFF\n");

    struct IntCase {
        const char* key;
        int expected;
    };
    for (const auto& c : {IntCase{"n", 12}, IntCase{"word", 0}, IntCase{"neg", -7}, IntCase{"absent", 7},
                          IntCase{"huge", 2147483647}}) {
        SCOPED_TRACE(c.key);
        int value = -1;
        config.get(c.key, value, 7);
        EXPECT_EQ(value, c.expected);
    }

    struct BoolCase {
        const char* key;
        bool expected;
    };
    for (const auto& c : {BoolCase{"on", true}, BoolCase{"true", true}, BoolCase{"one", true},
                          BoolCase{"lower", false}, BoolCase{"off", false}, BoolCase{"not", false},
                          BoolCase{"notoff", true}, BoolCase{"absent", true}}) {
        SCOPED_TRACE(c.key);
        bool value = !c.expected;
        config.get(c.key, value, true);
        EXPECT_EQ(value, c.expected);
    }

    float f = 0;
    config.get("f", f, 1.0f);
    EXPECT_FLOAT_EQ(f, 2.5f);
    config.get("word", f, 1.0f);
    EXPECT_FLOAT_EQ(f, 0.0f);
    config.get("absent", f, 1.5f);
    EXPECT_FLOAT_EQ(f, 1.5f);

    std::string s;
    config.get("absent", s, std::string("fallback"));
    EXPECT_EQ(s, "fallback");

    // Without a default an absent key leaves the variable alone.
    int untouched = 5;
    bool flag = true;
    float number = 3.0f;
    std::string text = "keep";
    config.get("absent", untouched);
    config.get("absent", flag);
    config.get("absent", number);
    config.get("absent", text);
    EXPECT_EQ(untouched, 5);
    EXPECT_TRUE(flag);
    EXPECT_FLOAT_EQ(number, 3.0f);
    EXPECT_EQ(text, "keep");
}

TEST(MVConfigurationTest, CommandLine)
{
    {
        MVConfiguration config;
        EXPECT_TRUE(config.setFromCommandLine({"-w", "800", "-fast", "-h", "600", "stray"}, {"w", "h"}, ""));
        EXPECT_EQ(config.getValues(),
                  (std::map<std::string, std::string>{{"w", "800"}, {"fast", ""}, {"h", "600"}}));
    }
    {
        // A negative number cannot be a value: it becomes an option of its own.
        MVConfiguration config;
        config.setFromCommandLine({"-x", "-5"}, {}, "");
        EXPECT_EQ(config.getValues(), (std::map<std::string, std::string>{{"x", ""}, {"5", ""}}));
    }
    {
        MVConfiguration config;
        config.parseConfigurationData("w > 1024");
        EXPECT_FALSE(config.setFromCommandLine({"--debug-mode", "-w", "640", "-w", "320"}, {"w", "missing"}, ""));
        EXPECT_EQ(valueOf(config, "w"), "1024");
        EXPECT_TRUE(config.hasValue("-debug-mode"));
    }
    {
        const char* argv[] = {"/opt/Kestrel/Kestrel", "-renderer", "gl", "-debug-mode"};
        MVConfiguration config;
        EXPECT_TRUE(config.setFromCommandLine(4, argv, "Kestrel"));
        EXPECT_EQ(valueOf(config, "renderer"), "gl");
        EXPECT_EQ(valueOf(config, "debug-mode"), "");
        EXPECT_FALSE(config.hasValue("/opt/Kestrel/Kestrel"));
    }
}

TEST(MVConfigurationTest, WritesTheSameFormatItReads)
{
    MVConfiguration config;
    config.parseConfigurationData("x > 10\ny > 20");
    config.writeNewConfiguration();
    config.writeComment("Window");
    config.write("x");
    config.write("absent");
    config.write("y");
    EXPECT_EQ(config.getOutput(), "\n// Window\n\nx > 10\ny > 20\n");

    config.write("fullscreen", true);
    config.write("width", 1280);
    EXPECT_EQ(config.getOutput(), "\n// Window\n\nx > 10\ny > 20\nfullscreen > ON\nwidth > 1280\n");

    MVConfiguration reread;
    reread.parseConfigurationData(config.getOutput());
    EXPECT_EQ(reread.getValues(), config.getValues());

    config.writeNewConfiguration();
    EXPECT_EQ(config.getOutput(), "");
}

TEST(MVConfigurationTest, FilesAndResourcesGoThroughTheHost)
{
    auto host = std::make_shared<testing::FakeAppHost>();
    testing::ScopedAppHost installed(host);
    host->setDiskFile("cfg.dat", "left > 10\ntop > 20\n");
    host->setResource("fonts/fontcfg.txt", "file > Noto.ttf\n");

    MVConfiguration config;
    config.loadFromLocalFile("cfg.dat");
    config.loadFromLocalFile("missing.dat");
    config.loadFromResource("fonts/fontcfg.txt");
    config.loadFromResource("missing.txt");
    EXPECT_EQ(config.getValues(),
              (std::map<std::string, std::string>{{"left", "10"}, {"top", "20"}, {"file", "Noto.ttf"}}));

    config.writeNewConfiguration();
    config.write("left", 30);
    EXPECT_TRUE(config.saveToLocalFile("cfg.dat"));
    EXPECT_EQ(host->diskFile("cfg.dat"), "left > 30\n");
    host->setSaveFails(true);
    EXPECT_FALSE(config.saveToLocalFile("cfg.dat"));
}

TEST(MVConfigurationTest, WithoutAHostNothingIsRead)
{
    MVConfiguration config;
    config.loadFromLocalFile("cfg.dat");
    config.loadFromResource("fonts/fontcfg.txt");
    EXPECT_TRUE(config.getValues().empty());
    EXPECT_FALSE(config.saveToLocalFile("cfg.dat"));
}

} // namespace
} // namespace F2
