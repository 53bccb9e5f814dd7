#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/DebugStuff.h"
#include "mv/utils/log/Logger.h"

namespace {

// Lines logged after it was made (the memory sink keeps the last 32).
class LogWatch {
public:
    LogWatch() : m_marker("debug-log-watch-" + std::to_string(++s_count)) { F2::GetLogger()->error("{}", m_marker); }
    std::vector<std::string> lines() const
    {
        const auto text = F2::GetLastLoggedMessages();
        const auto at = text.rfind(m_marker);
        std::vector<std::string> result;
        if (at == std::string::npos)
            return result;
        auto start = text.find('\n', at);
        while (start != std::string::npos && start + 1 < text.size()) {
            const auto end = text.find('\n', start + 1);
            auto line = text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
            // Keep the message only: the part after the level tag.
            const auto tag = line.find("] ", line.find("[error]"));
            result.push_back(tag == std::string::npos ? line : line.substr(tag + 2));
            start = end;
        }
        return result;
    }

private:
    static inline int s_count = 0;
    std::string m_marker;
};

const float Positions[] = {0, 0, 0, 10, 0, 0, 10, 20, 0, 0, 20, 0};
const float GoodCoords[] = {0, 0, 1.0f, 0, 1.0f, 1.0f, 0, 1.0f};
const float BadCoords[] = {0, 0, 1.0001f, 0, 1, 1, -1.5f, 1};

} // namespace

TEST(DebugStuff, InactiveDumpIsSilent)
{
    F2::DebugStuff debug;
    const LogWatch log;
    debug.render.frameStarted();
    debug.render.dumpNextFrame();
    debug.render.frameStarted();
    debug.render.textureSet(1, 7);
    debug.render.programSet(3);
    debug.render.drawBox(Positions, GoodCoords);
    debug.render.pushDebugMarker("m");
    debug.render.renderQueueFlushed(2);
    debug.render.frameEnded();
    EXPECT_FALSE(debug.render.frameDumpEnabled());
    EXPECT_EQ(debug.render.currentTexture, 0u);
    EXPECT_EQ(debug.render.currentProgram, 0u);
    EXPECT_TRUE(log.lines().empty());

    debug.render.setTextureName("atlas", 7);
    EXPECT_EQ(debug.render.textureNames.at(7), "atlas") << "names are kept whatever the dump state";
}

TEST(DebugStuff, ActiveDumpDescribesEachDraw)
{
    F2::DebugStuff debug;
    debug.render.setProgramName("textured", 3);
    debug.render.dumpRequested = true;
    const LogWatch log;
    debug.render.frameStarted();
    EXPECT_TRUE(debug.render.frameDumpEnabled());
    debug.render.programSet(3);
    debug.render.textureSet(99, 7);
    debug.render.drawBox(Positions, BadCoords);
    debug.render.programSet(4);
    debug.render.drawPatches(10, Positions, GoodCoords);
    debug.render.drawMesh(nullptr);
    debug.render.pushDebugMarker("chart");
    debug.render.popDebugMarker();
    debug.render.renderQueueFlushed(5);
    debug.render.frameEnded();
    EXPECT_FALSE(debug.render.frameDumpEnabled());

    const std::vector<std::string> expected = {
        "FRAME STARTED",
        "1. textured, Texture 7: ",
        "Box ",
        "(0, 0 0, 0) ",
        "(10, 0 1.0001, 0) ",
        " malformed ",
        "(10, 20 1, 1) ",
        "(0, 20 -1.5, 1) ",
        " malformed ",
        "",
        "2. Program 4, Texture 7: ",
        "10 patches ",
        "(0, 0 0, 0) ",
        "(10, 0 1, 0) ",
        "(10, 20 1, 1) ",
        "(0, 20 0, 1) ",
        "",
        "3. Program 4, Texture 7: ",
        "============= chart =============",
        "============================",
        "QUEUE FLUSH. PARTS COUNT 5",
        "FRAME ENDED",
    };
    EXPECT_EQ(log.lines(), expected);

    // The counter restarts in the next dumped frame.
    debug.render.dumpRequested = true;
    debug.render.frameStarted();
    debug.render.drawMesh(nullptr);
    EXPECT_EQ(debug.render.drawCounter, 1u);
    debug.render.frameEnded();
}

TEST(DebugStuff, VarsAndGlobal)
{
    F2::Debug.init();
    F2::Debug.initVars();
    EXPECT_TRUE(F2::Debug.vars.at("tx-dump"));
}
