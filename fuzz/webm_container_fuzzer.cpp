// Parses arbitrary bytes as WebM three ways: whole, trickled in pieces (sizes chosen by the input),
// and whole with jumps. None may end the process; when the whole and the trickled parse both
// succeed they must index the same frames, every frame inside the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "f2/media/container/WebMContainer.h"
#include "f2/media/streams/MemoryMediaStream.h"

using F2::media::container::WebMContainer;
using F2::media::streams::MemoryMediaStream;

namespace {

int pollToEnd(WebMContainer& container)
{
    int status = 3;
    for (int i = 0; i < 10000 && status == 3; ++i)
        status = container.poll();
    return status;
}

void checkFramesInside(const WebMContainer& container, std::size_t size)
{
    const std::uint64_t track = container.getVideoTrackID();
    for (std::uint64_t i = 0; i < container.getAvailableFramesCount(track); ++i) {
        const auto& frame = container.getFrame(track, i);
        if (frame.offset > size || frame.size > size - frame.offset)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const std::vector<std::uint8_t> bytes(data, data + size);

    MemoryMediaStream whole(bytes);
    WebMContainer reference(&whole);
    const int status = pollToEnd(reference);
    checkFramesInside(reference, size);

    // Piece sizes come from the input itself, so the fuzzer can cut anywhere, mid-header included.
    MemoryMediaStream trickle;
    WebMContainer container(&trickle);
    int trickleStatus = 3;
    std::size_t at = 0;
    for (std::size_t piece = 0; at < size; ++piece) {
        const std::size_t step = 1 + bytes[(piece * 7) % size] % 29;
        const std::size_t n = std::min(step, size - at);
        trickle.append(bytes.data() + at, n);
        at += n;
        trickleStatus = container.poll();
        if (trickleStatus != 3)
            break;
    }
    trickle.finish();
    if (trickleStatus == 3)
        trickleStatus = pollToEnd(container);
    checkFramesInside(container, size);

    // Queries and jumps on whatever was indexed, also while data still arrive.
    MemoryMediaStream jumpStream(bytes, false);
    WebMContainer jumper(&jumpStream);
    for (int i = 0; i < 20 && jumper.poll() == 3; ++i) {
    }
    const std::uint64_t track = jumper.getVideoTrackID();
    for (std::int64_t t : {std::int64_t{0}, std::int64_t{1'000'000}, std::int64_t{-5}, INT64_MAX}) {
        const auto info = jumper.getSeekInfo(track, std::chrono::microseconds(t));
        jumper.forceSeekTo(info);
        jumper.poll();
    }
    jumpStream.finish();
    pollToEnd(jumper);
    checkFramesInside(jumper, size);

    // A parse that completed both ways must not depend on how the bytes arrived.
    if (status == 2 && trickleStatus == 2) {
        const std::uint64_t video = reference.getVideoTrackID();
        if (container.getVideoTrackID() != video ||
            container.getAvailableFramesCount(video) != reference.getAvailableFramesCount(video))
            std::abort();
        for (std::uint64_t i = 0; i < reference.getAvailableFramesCount(video); ++i) {
            const auto& a = reference.getFrame(video, i);
            const auto& b = container.getFrame(video, i);
            if (a.offset != b.offset || a.size != b.size || a.timecode != b.timecode)
                std::abort();
        }
    }
    return 0;
}
