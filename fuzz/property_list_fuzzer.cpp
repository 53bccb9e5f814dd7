// The bundle's property list (Info.plist), read for the application's name and version.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "mv/io/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so a read one past the end is caught.
    std::unique_ptr<char[]> buffer(new char[size]);
    if (size > 0)
        std::memcpy(buffer.get(), data, size);
    const auto strings = F2::io::readPropertyListStrings(std::string_view(buffer.get(), size));
    (void)strings;
    return 0;
}
