#include "f2/core/ui/styles/MediaQuery.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "f2/core/MVScreen.h"

namespace F2::ui::styles {
namespace {

MediaQueryContext context()
{
    MediaQueryContext c;
    c.theme = "white";
    c.brand = "kestrel";
    c.width = 800;
    c.height = 600;
    c.windowWidth = 1600;
    c.windowHeight = 1200;
    c.scale = 2.0f;
    return c;
}

bool active(const std::string& list, const MediaQueryContext& c = context())
{
    MediaQuery query(core::css::CSSSyntax::ParseMediaList(list).media);
    query.evaluate(c);
    return query.isActive();
}

TEST(MediaQuery, EachFeatureAtItsBounds)
{
    struct Case {
        const char* list;
        bool active;
    };
    const Case cases[] = {
        { "(width: 800)", true },
        { "(width: 801)", false },
        { "(min-width: 800)", true },
        { "(min-width: 801)", false },
        { "(max-width: 800)", true },
        { "(max-width: 799)", false },
        { "(height: 600)", true },
        { "(height: 599)", false },
        { "(min-height: 600)", true },
        { "(min-height: 601)", false },
        { "(max-height: 600)", true },
        { "(max-height: 599)", false },
        { "(window-width: 1600)", true },
        { "(window-width: 1599)", false },
        { "(min-window-width: 1600)", true },
        { "(min-window-width: 1601)", false },
        { "(max-window-width: 1600)", true },
        { "(max-window-width: 1599)", false },
        { "(window-height: 1200)", true },
        { "(window-height: 1201)", false },
        { "(min-window-height: 1200)", true },
        { "(min-window-height: 1201)", false },
        { "(max-window-height: 1200)", true },
        { "(max-window-height: 1199)", false },
        { "(aspect-ratio: 1.3333334)", true },
        { "(aspect-ratio: 1.334)", false },
        { "(min-aspect-ratio: 1.3)", true },
        { "(min-aspect-ratio: 1.34)", false },
        { "(max-aspect-ratio: 1.34)", true },
        { "(max-aspect-ratio: 1.3)", false },
        { "(scale: 2)", true },
        { "(scale: 2.5)", false },
        { "(min-scale: 2)", true },
        { "(min-scale: 2.01)", false },
        { "(max-scale: 2)", true },
        { "(max-scale: 1.99)", false },
        { "(pointer: true)", true },
        { "(pointer: false)", false },
        { "(touch: false)", true },
        { "(touch: TRUE)", false },
        { "(touch: yes)", true },
        { "(platform: macos)", true },
        { "(platform: web_mobile)", false },
        { "(theme: white)", true },
        { "(theme: White)", false },
        { "(brand: kestrel)", true },
        { "(brand: other)", false },
        { "(host-os: macos)", true },
        { "(host-os: macOS)", false },
        { "(portrait-mode: false)", true },
        { "(portrait-mode: true)", false },
        { "(PORTRAIT-MODE: FALSE)", true },
        { "(Min-Width: 800)", true },
        // Units and ratios read their leading number only.
        { "(min-width: 800px)", true },
        { "(min-width: 801px)", false },
        { "(aspect-ratio: 4/3)", false },
        { "(min-aspect-ratio: 1/3)", true },
        { "(max-aspect-ratio: 1/3)", false },
        { "(width: junk)", false },
        { "(max-width: junk)", false },
        { "(min-width: junk)", true },
        { "(width: 99999999999999999999999)", false },
        { "(max-width: 99999999999999999999999)", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(active(c.list), c.active) << c.list;
}

TEST(MediaQuery, RealsCompareWithinTwoToTheMinus22)
{
    // 2 + 2^-22 is a float, exactly one tolerance away; 2 + 2^-21 is two.
    EXPECT_TRUE(active("(scale: 2.0000002384185791015625)"));
    EXPECT_FALSE(active("(scale: 2.000000476837158203125)"));
    auto square = context();
    square.width = square.height = 512;
    EXPECT_TRUE(active("(aspect-ratio: 1.0000002384185791015625)", square));
    EXPECT_FALSE(active("(aspect-ratio: 1.000000476837158203125)", square));
    // Values past the float range compare as infinities, not as undefined conversions.
    EXPECT_FALSE(active("(scale: 1e300)"));
    EXPECT_TRUE(active("(max-scale: 1e300)"));
}

TEST(MediaQuery, AZeroHeightGivesAnInfiniteOrUndefinedRatio)
{
    auto flat = context();
    flat.height = 0;
    EXPECT_FALSE(active("(aspect-ratio: 1)", flat));
    EXPECT_TRUE(active("(min-aspect-ratio: 1000000)", flat));
    EXPECT_FALSE(active("(max-aspect-ratio: 1000000)", flat));
    flat.width = 0;
    EXPECT_FALSE(active("(aspect-ratio: 0)", flat));
    EXPECT_FALSE(active("(min-aspect-ratio: 0)", flat));
    EXPECT_FALSE(active("(max-aspect-ratio: 1000000)", flat));
    EXPECT_TRUE(active("not (min-aspect-ratio: 0)", flat));
}

TEST(MediaQuery, NotAndAndCommaLists)
{
    struct Case {
        const char* list;
        bool active;
    };
    const Case cases[] = {
        { "not (platform: macos)", false },
        { "not (platform: web_mobile)", true },
        { "(theme: white) and (brand: kestrel)", true },
        { "(theme: white) and (brand: other)", false },
        { "(theme: grey) and (brand: kestrel), (theme: white) and (brand: kestrel)", true },
        { "(theme: grey) and (brand: other), (theme: white) and (brand: other)", false },
        { "print", true },
        { "only screen", true },
        { "not print", false },
        { "screen and (width: 800)", true },
        { "not screen and (width: 801)", true },
        // An unknown feature is dropped, leaving a query that always holds.
        { "(orientation: landscape)", true },
        { "not (orientation: landscape)", false },
        { "(orientation: landscape) and (width: 801)", false },
        { "(portrait-mode)", false },
        // An unreadable query matches nothing; the rest of the list still counts.
        { "(width 800)", false },
        { "(width 800), (width: 800)", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(active(c.list), c.active) << c.list;

    auto portrait = context();
    portrait.portraitMode = true;
    EXPECT_TRUE(active("(portrait-mode: true)", portrait));
    EXPECT_TRUE(active("(PORTRAIT-MODE: TRUE)", portrait));
    EXPECT_TRUE(active("(portrait-mode)", portrait));
}

TEST(MediaQuery, EvaluateReportsChangesOnly)
{
    MediaQuery query(core::css::CSSSyntax::ParseMediaList("(theme: white)").media);
    EXPECT_FALSE(query.isActive()); // inactive until evaluated
    auto c = context();
    EXPECT_TRUE(query.evaluate(c));
    EXPECT_FALSE(query.evaluate(c));
    c.theme = "black";
    EXPECT_TRUE(query.evaluate(c));
    EXPECT_FALSE(query.isActive());
    EXPECT_FALSE(query.evaluate(c));

    // An empty list has no query that holds.
    MediaQuery empty(core::css::MediaList {});
    EXPECT_FALSE(empty.evaluate(c));
    EXPECT_FALSE(empty.isActive());
}

TEST(MediaQuery, ContextComesFromTheScreen)
{
    MVScreen screen;
    screen.initScreen(1708, 1224, MVScreen::Rotation0, true);
    const auto c = MediaQueryContext::FromScreen(screen, "black", true);
    EXPECT_EQ(c.width, static_cast<int>(screen.getWidth()));
    EXPECT_EQ(c.height, static_cast<int>(screen.getHeight()));
    EXPECT_EQ(c.windowWidth, 1708);
    EXPECT_EQ(c.windowHeight, 1224);
    EXPECT_FLOAT_EQ(c.scale, 1.0f / screen.getScale());
    EXPECT_EQ(c.platform, "macos");
    EXPECT_EQ(c.hostOs, "macos");
    EXPECT_EQ(c.brand, "kestrel");
    EXPECT_EQ(c.theme, "black");
    EXPECT_TRUE(c.portraitMode);
    EXPECT_TRUE(c.pointer);
    EXPECT_FALSE(c.touch);
}

} // namespace
} // namespace F2::ui::styles
