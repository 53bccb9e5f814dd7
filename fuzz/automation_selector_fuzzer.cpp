// Element queries: a parsed query prints a canonical text that parses back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "automation/Selector.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<char[]> copy(new char[size]);
    if (size)
        std::memcpy(copy.get(), data, size);
    const auto query = automation::TreeQuery::FromString(std::string_view(copy.get(), size));
    if (!query.isValid())
        return 0;
    const std::string text = query.toString();
    if (automation::TreeQuery::FromString(text).toString() != text)
        std::abort();
    return 0;
}
