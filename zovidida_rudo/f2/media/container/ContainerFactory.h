#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "f2/media/IMediaContainer.h"

namespace F2::media::container {

// Recognises media by its first bytes. The signature tests wait on the calling thread until the
// first bytes arrive, the stream gives up, or the signature timeout passes.
class ContainerFactory {
public:
    static std::size_t GetAvailableContainersCount() { return 1; }
    static bool ContainerIsSupported(const std::string& kind);
    static bool ContainerIsSupported(IMediaStream* stream);
    static bool IsWebm(IMediaStream* stream);
    static bool IsGif(IMediaStream* stream);
    static std::unique_ptr<IMediaContainer> LoadContainer(IMediaStream* stream);
    static const std::vector<std::string>& GetContainersList();

    // How long a signature test waits for a stalled stream (15 s unless changed).
    static void SetSignatureTimeout(std::chrono::milliseconds timeout);
};

} // namespace F2::media::container
