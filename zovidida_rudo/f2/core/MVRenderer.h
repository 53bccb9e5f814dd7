#pragma once

#include <memory>

#include "f2/renderer/Canvas.h"

namespace F2 {

// The core renderer, one per process through VSingletonHolder<MVRenderer>. It owns the frame's
// canvas; callers draw on that canvas.
class MVRenderer {
public:
    MVRenderer();
    ~MVRenderer();

    // The frame's canvas; null until the platform gives the renderer one.
    renderer::Canvas* getCanvas() const { return m_canvas.get(); }
    void setCanvas(std::unique_ptr<renderer::Canvas> canvas);

private:
    std::unique_ptr<renderer::Canvas> m_canvas;
};

// The process's renderer, created on first use.
MVRenderer& GetRenderer();

} // namespace F2
