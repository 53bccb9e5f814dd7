// Version texts ("3440.4.0774.release") and UUID texts from settings and servers.
// Oracles: a UUID that was read is written back and read again unchanged, with or without
// braces; a version that was read (with numbers that fit) survives its own text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "mv/utils/unicode/Uuid.h"
#include "mv/utils/unicode/VersionNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<char[]> buffer(new char[size]);
    if (size > 0)
        std::memcpy(buffer.get(), data, size);
    const std::string_view text(buffer.get(), size);

    const F2::Uuid uuid = F2::Uuid::fromString(text);
    if (!uuid.isNull()) {
        if (!(F2::Uuid::fromString(uuid.toString()) == uuid) || !(F2::Uuid::fromString(uuid.toString(true)) == uuid))
            std::abort();
    }

    bool ok = false;
    const F2::VersionNumber version = F2::VersionNumber::fromString(text, &ok);
    (void)F2::VersionNumber::toInfoString(version);
    (void)version.isRelease();
    (void)version.isDev();
    // Groups too long for an int read as the C library's atoi does, sign and all; those are
    // not written back.
    if (ok && version.major >= 0 && version.minor >= 0 && version.build >= 0) {
        bool again = false;
        const F2::VersionNumber reread = F2::VersionNumber::fromString(version.toString(), &again);
        if (!again || reread.major != version.major || reread.minor != version.minor || reread.build != version.build)
            std::abort();
    }
    return 0;
}
