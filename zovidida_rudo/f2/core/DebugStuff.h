#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace F2 {

class MVMesh;

// The process's debugging state. Every operation runs on the frame thread; nothing locks.
class DebugStuff {
public:
    // Frame dump: while a dump is active for a frame, each draw that reports itself writes a
    // description (running number, program, texture, corners) to the log at error level,
    // between "FRAME STARTED" and "FRAME ENDED". A request turns into an active dump at the
    // next frameStarted and ends at that frame's frameEnded.
    class Render {
    public:
        void setTextureName(const std::string& name, std::uint32_t id);
        void setProgramName(const std::string& name, std::uint32_t id);
        void setVertexShaderName(const std::string& name, std::uint32_t id);
        void setFragmentShaderName(const std::string& name, std::uint32_t id);

        // Takes no action: nothing in the client asks for a dump.
        void dumpNextFrame();
        bool frameDumpEnabled() const { return dumpActive; }

        void frameStarted();
        void frameEnded();

        // The first number is ignored; the second becomes the current texture.
        void textureSet(std::uint32_t first, std::uint32_t id);
        void programSet(std::uint32_t id);
        void pushDebugMarker(const std::string& name);
        void popDebugMarker();

        // positions: three floats per corner (x, y shown); texCoords: two floats per corner.
        void drawBox(const float* positions, const float* texCoords);
        // Shows the four corners of the first patch whatever the count.
        void drawPatches(int count, const float* positions, const float* texCoords);
        void drawMesh(const MVMesh* mesh);
        void drawPointSprites(const MVMesh* mesh);
        void renderQueueFlushed(std::uint32_t partsCount);

        // Counts the draw and logs its number, program and texture.
        void dumpState();

        std::unordered_map<std::uint32_t, std::string> textureNames;
        std::unordered_map<std::uint32_t, std::string> programNames;
        std::uint32_t currentProgram = 0;
        std::uint32_t currentTexture = 0;
        std::uint32_t drawCounter = 0;
        bool dumpRequested = false;
        bool dumpActive = false;

    private:
        void logCorners(const float* positions, const float* texCoords, bool checkMalformed) const;
    };

    // Called once when the application starts running; no effect.
    void init();
    // Sets the switch "tx-dump"; nothing calls it and nothing reads the switches.
    void initVars();

    Render render;
    std::unordered_map<std::string, bool> vars;
};

// The one debugging state of the process.
extern DebugStuff Debug;

} // namespace F2
