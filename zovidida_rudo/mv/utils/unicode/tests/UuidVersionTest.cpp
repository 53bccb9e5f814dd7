#include "mv/utils/unicode/Uuid.h"
#include "mv/utils/unicode/VersionNumber.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace F2 {
namespace {

const std::string kText = "0123ABCD-4567-89EF-A0B1-C2D3E4F5A6B7";
const Uuid::Bytes kBytes = {0x01, 0x23, 0xAB, 0xCD, 0x45, 0x67, 0x89, 0xEF,
                            0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0xA6, 0xB7};

TEST(Uuid, TextForms)
{
    const Uuid uuid(kBytes);
    EXPECT_EQ(uuid.toString(), kText);
    EXPECT_EQ(uuid.toString(true), "{" + kText + "}");
    EXPECT_EQ(Uuid().toString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Uuid().toString(true), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_TRUE(Uuid().isNull());
    EXPECT_FALSE(uuid.isNull());
}

TEST(Uuid, Parsing)
{
    std::string lower = kText;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    struct Case {
        const char* name;
        std::string text;
        bool parses;
    } cases[] = {
        {"plain", kText, true},
        {"braces", "{" + kText + "}", true},
        {"lower case", lower, true},
        {"closing brace missing", "{" + kText, false},
        {"braces around 34", "{" + kText.substr(0, 34) + "}", false},
        {"too short", kText.substr(0, 35), false},
        {"too long", kText + "0", false},
        {"dash moved", "0123ABC-D4567-89EF-A0B1-C2D3E4F5A6B7", false},
        {"not hex", "0123ABCG-4567-89EF-A0B1-C2D3E4F5A6B7", false},
        {"empty", "", false},
        {"brace only", "{", false},
        {"trailing brace only", kText + "}", false},
    };
    for (const Case& c : cases) {
        const Uuid parsed = Uuid::fromString(c.text);
        EXPECT_EQ(parsed == Uuid(kBytes), c.parses) << c.name;
        if (!c.parses) {
            EXPECT_TRUE(parsed.isNull()) << c.name;
        }
    }
    // A view into a longer buffer is read only within its bounds.
    const std::string longer = kText + "FFFF";
    EXPECT_EQ(Uuid::fromString(std::string_view(longer).substr(0, 36)), Uuid(kBytes));
}

TEST(Uuid, OrderAndGeneration)
{
    Uuid::Bytes high{};
    high[0] = 0x80;
    Uuid::Bytes low;
    low.fill(0xFF);
    low[0] = 0x7F;
    EXPECT_LT(Uuid(low), Uuid(high));
    EXPECT_GT(Uuid::compare(Uuid(high), Uuid(low)), 0);
    EXPECT_EQ(Uuid::compare(Uuid(low), Uuid(low)), 0);
    EXPECT_NE(Uuid(low), Uuid(high));

    std::set<Uuid> seen;
    for (int i = 0; i < 100; ++i) {
        const Uuid fresh = Uuid::generate();
        EXPECT_FALSE(fresh.isNull());
        EXPECT_EQ(Uuid::fromString(fresh.toString(true)), fresh);
        seen.insert(fresh);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(Uuid::toupper('a'), 'A');
    EXPECT_EQ(Uuid::toupper('-'), '-');
}

TEST(VersionNumber, Parsing)
{
    struct Case {
        std::string text;
        bool ok;
        VersionNumber version;
        std::string printed;
    } cases[] = {
        {"3440.4.0774.release", true, {3440, 4, 774, "release"}, "3440.4.774.release"},
        {"v1.2.3", true, {1, 2, 3, ""}, "1.2.3"},
        {"1.2.3-beta", true, {1, 2, 3, "-beta"}, "1.2.3.-beta"},
        {"1.2.3.dev\nnext line", true, {1, 2, 3, "dev"}, "1.2.3.dev"},
        {"1.2.3.x\rmore", true, {1, 2, 3, "x"}, "1.2.3.x"},
        {"build 10.20.30.40", true, {10, 20, 30, "40"}, "10.20.30.40"},
        {"1.2", false, {}, "0.0.0"},
        {"", false, {}, "0.0.0"},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        const VersionNumber v = VersionNumber::fromString(c.text, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(v, c.version) << c.text;
        EXPECT_EQ(v.toString(), c.printed) << c.text;
    }
    EXPECT_EQ(VersionNumber::fromString("1.2.3").build, 3);
}

TEST(VersionNumber, LabelsAndInfoString)
{
    VersionNumber::setTranslator([](const std::string& key) { return "<" + key + ">"; });
    struct Case {
        std::string suffix;
        bool release;
        bool dev;
        std::string info;
    } cases[] = {
        {"dev", false, true, "1.2.3 <desktop.settings.about_dev>"},
        {"release", true, false, "1.2.3 <desktop.settings.about_official>"},
        {"prerelease", true, false, "1.2.3 <desktop.settings.about_official>"},
        {"", false, false, "1.2.3"},
        {"devel", false, false, "1.2.3 devel"},
        {"beta", false, false, "1.2.3 beta"},
    };
    for (const Case& c : cases) {
        const VersionNumber v{1, 2, 3, c.suffix};
        EXPECT_EQ(v.isRelease(), c.release) << c.suffix;
        EXPECT_EQ(v.isDev(), c.dev) << c.suffix;
        EXPECT_EQ(VersionNumber::toInfoString(v), c.info) << c.suffix;
    }
    VersionNumber::setTranslator(nullptr);
    EXPECT_EQ(VersionNumber::toInfoString({1, 2, 3, "dev"}), "1.2.3 desktop.settings.about_dev");
}

} // namespace
} // namespace F2
