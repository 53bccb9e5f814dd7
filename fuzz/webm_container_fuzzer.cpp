// Parses WebM bytes whole and, when that completes, again as they trickle in; both parses must
// index the same frames.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const std::vector<std::uint8_t> bytes(data, data + size);

    MemoryMediaStream whole(bytes);
    WebMContainer reference(&whole);
    const int status = pollToEnd(reference);

    // libwebm (as packaged) asserts when it resumes inside some malformed elements or is carried
    // across them, so only data that parses whole to its end is jumped in and fed piece by piece.
    if (status != 2)
        return 0;

    // Queries and jumps on whatever was indexed.
    MemoryMediaStream jumpStream(bytes);
    WebMContainer jumper(&jumpStream);
    pollToEnd(jumper);
    const std::uint64_t track = jumper.getVideoTrackID();
    for (std::int64_t t : {std::int64_t{0}, std::int64_t{1'000'000}, std::int64_t{-5}, INT64_MAX}) {
        const auto info = jumper.getSeekInfo(track, std::chrono::microseconds(t));
        jumper.forceSeekTo(info);
    }
    pollToEnd(jumper);

    MemoryMediaStream trickle;
    WebMContainer container(&trickle);
    int trickleStatus = 3;
    const std::size_t step = 1 + (size % 61);
    for (std::size_t at = 0; at < size; at += step) {
        trickle.append(bytes.data() + at, std::min(step, size - at));
        trickleStatus = container.poll();
        if (trickleStatus != 3)
            break;
    }
    trickle.finish();
    if (trickleStatus == 3)
        trickleStatus = pollToEnd(container);

    // A parse that did not fail must not depend on how the bytes arrived.
    if (trickleStatus != 0) {
        const std::uint64_t track = reference.getVideoTrackID();
        if (container.getVideoTrackID() != track ||
            container.getAvailableFramesCount(track) != reference.getAvailableFramesCount(track))
            std::abort();
        for (std::uint64_t i = 0; i < reference.getAvailableFramesCount(track); ++i) {
            const auto& a = reference.getFrame(track, i);
            const auto& b = container.getFrame(track, i);
            if (a.offset != b.offset || a.size != b.size || a.timecode != b.timecode)
                std::abort();
            if (a.offset + a.size > size)
                std::abort();
        }
    }

    return 0;
}
