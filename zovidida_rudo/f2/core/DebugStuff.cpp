#include "f2/core/DebugStuff.h"

#include <cmath>

#include "mv/utils/log/MVLog.h"

namespace F2 {

DebugStuff Debug;

namespace {

// Every dump line goes out at error level, so the default log level lets it through.
class DumpLine : public MVLog {
public:
    DumpLine() { *this << MVLogSeverity::Error; }
};

} // namespace

void DebugStuff::init() {}

void DebugStuff::initVars()
{
    vars["tx-dump"] = true;
}

void DebugStuff::Render::setTextureName(const std::string& name, std::uint32_t id)
{
    textureNames[id] = name;
}

void DebugStuff::Render::setProgramName(const std::string& name, std::uint32_t id)
{
    programNames[id] = name;
}

void DebugStuff::Render::setVertexShaderName(const std::string&, std::uint32_t) {}

void DebugStuff::Render::setFragmentShaderName(const std::string&, std::uint32_t) {}

void DebugStuff::Render::dumpNextFrame() {}

void DebugStuff::Render::frameStarted()
{
    if (!dumpRequested)
        return;
    dumpRequested = false;
    dumpActive = true;
    drawCounter = 0;
    DumpLine() << "FRAME STARTED";
}

void DebugStuff::Render::frameEnded()
{
    if (!dumpActive)
        return;
    DumpLine() << "FRAME ENDED";
    dumpActive = false;
}

void DebugStuff::Render::textureSet(std::uint32_t, std::uint32_t id)
{
    if (dumpActive)
        currentTexture = id;
}

void DebugStuff::Render::programSet(std::uint32_t id)
{
    if (dumpActive)
        currentProgram = id;
}

void DebugStuff::Render::pushDebugMarker(const std::string& name)
{
    if (dumpActive)
        DumpLine() << "============= " << name << " =============";
}

void DebugStuff::Render::popDebugMarker()
{
    if (dumpActive)
        DumpLine() << "============================";
}

void DebugStuff::Render::dumpState()
{
    ++drawCounter;
    const auto program = programNames.find(currentProgram);
    const auto texture = textureNames.find(currentTexture);
    DumpLine line;
    line << drawCounter << ". ";
    if (program != programNames.end())
        line << program->second;
    else
        line << "Program " << currentProgram;
    line << ", ";
    if (texture != textureNames.end())
        line << texture->second;
    else
        line << "Texture " << currentTexture;
    line << ": ";
}

void DebugStuff::Render::logCorners(const float* positions, const float* texCoords, bool checkMalformed) const
{
    for (int i = 0; i < 4; ++i) {
        const float x = positions[i * 3];
        const float y = positions[i * 3 + 1];
        const float u = texCoords[i * 2];
        const float v = texCoords[i * 2 + 1];
        DumpLine() << "(" << x << ", " << y << " " << u << ", " << v << ") ";
        if (checkMalformed && (std::fabs(u) > 1.0f || std::fabs(v) > 1.0f))
            DumpLine() << " malformed ";
    }
}

void DebugStuff::Render::drawBox(const float* positions, const float* texCoords)
{
    if (!dumpActive)
        return;
    dumpState();
    DumpLine() << "Box ";
    logCorners(positions, texCoords, true);
    DumpLine();
}

void DebugStuff::Render::drawPatches(int count, const float* positions, const float* texCoords)
{
    if (!dumpActive)
        return;
    dumpState();
    DumpLine() << count << " patches ";
    logCorners(positions, texCoords, false);
    DumpLine();
}

void DebugStuff::Render::drawMesh(const MVMesh*)
{
    if (dumpActive)
        dumpState();
}

void DebugStuff::Render::drawPointSprites(const MVMesh*) {}

void DebugStuff::Render::renderQueueFlushed(std::uint32_t partsCount)
{
    if (dumpActive)
        DumpLine() << "QUEUE FLUSH. PARTS COUNT " << partsCount;
}

} // namespace F2
