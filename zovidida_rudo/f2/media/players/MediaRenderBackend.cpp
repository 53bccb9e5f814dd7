#include "f2/media/players/MediaRenderBackend.h"

#include <atomic>

namespace F2::media {

namespace {
std::atomic<IMediaRenderBackend*> g_backend{nullptr};
}

IMediaRenderBackend* GetMediaRenderBackend() { return g_backend.load(); }
void SetMediaRenderBackend(IMediaRenderBackend* backend) { g_backend.store(backend); }

} // namespace F2::media
