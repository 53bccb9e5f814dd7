#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace F2 {

// The drawing surface's size in pixels, the UI scale and the logical size the UI is laid
// out in (logical = pixels × scale). The scale is raised when the window cannot show the
// minimum design size, capped so the logical size stays within the maximum, and always a
// multiple of 1/16. One per process through VSingletonHolder<MVScreen> (see GetScreen).
//
// Threads: the frame thread, except the pending size, which the platform layer sets from
// its own thread with setPendingSize.
class MVScreen {
public:
    enum Rotation : std::uint32_t { Rotation0 = 0, Rotation90, Rotation180, Rotation270 };

    void initScreen(unsigned pixelWidth, unsigned pixelHeight, Rotation rotation, bool calculate);
    // The scale initScreen would pick for this user scale; changes nothing. Meaningless
    // (but finite) while the pixel size is 0.
    float calculateScale(float userScale) const;

    float getWidth() const { return static_cast<float>(m_logicalWidth); }
    float getHeight() const { return static_cast<float>(m_logicalHeight); }
    unsigned getPixelWidth() const { return m_pixelWidth; }
    unsigned getPixelHeight() const { return m_pixelHeight; }
    float getScale() const { return m_scale; }
    float getCalculatedScale() const { return m_calculatedScale; }
    Rotation getRotation() const { return m_rotation; }
    // The next initViewPort recomputes everything, even for the same window size.
    void resetPixelSize();

    float getUserScale() const { return m_userScale; }
    void setUserScale(float scale) { m_userScale = scale; }
    float getPixelFactor() const { return m_pixelFactor; }
    void setPixelFactor(float factor) { m_pixelFactor = factor; }

    // A new window size for the frame loop to apply.
    void setPendingSize(unsigned pixelWidth, unsigned pixelHeight);
    // Takes the pending size when one is there; false otherwise.
    bool takePendingSize(unsigned& pixelWidth, unsigned& pixelHeight);
    bool isSizeChanged() const { return m_sizeChanged.load(std::memory_order_acquire); }

    static constexpr unsigned MaxLogicalSize = 10000;
    static constexpr unsigned MinDesignWidth = 854;
    static constexpr unsigned MinDesignHeight = 612;

private:
    static float snapToSixteenths(float scale);

    float m_userScale = 1.0f;
    float m_pixelFactor = 1.0f;
    float m_scale = 1.0f;
    float m_calculatedScale = 1.0f;
    mutable std::mutex m_pendingMutex;
    std::atomic<bool> m_sizeChanged{false};
    unsigned m_pendingWidth = 0;
    unsigned m_pendingHeight = 0;
    unsigned m_pixelWidth = 0;
    unsigned m_pixelHeight = 0;
    Rotation m_rotation = Rotation0;
    unsigned m_logicalWidth = 0;
    unsigned m_logicalHeight = 0;
};

// The process's screen metrics, created on first use.
MVScreen& GetScreen();

} // namespace F2
