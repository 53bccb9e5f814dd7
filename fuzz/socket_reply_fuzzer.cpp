// Rebuilding a reply record from arbitrary socket text: a result's data is JSON.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "command/JSONMsgData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    std::unique_ptr<char[]> copy(new char[size]);
    if (size)
        std::memcpy(copy.get(), bytes, size);
    const auto result = F2::JSONMsgData::fromString(std::string(copy.get(), size));
    if (!result)
        return 0;
    const std::string& data = result->message()->content;
    rapidjson::Document parsed;
    parsed.Parse<rapidjson::kParseIterativeFlag>(data.data(), data.size());
    if (parsed.HasParseError())
        __builtin_trap();
    return 0;
}
