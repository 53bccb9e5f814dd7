// Argument texts of the automation table: whatever parses serialises to text that parses
// to an equal value.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "automation/Automator.h"
#include "f2/json/JsonSerialization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<char[]> copy(new char[size + 1]);
    if (size)
        std::memcpy(copy.get(), data, size);
    copy[size] = '\0';
    F2::json::JsonValue value;
    if (!automation::parseArguments(copy.get(), value))
        return 0;
    const std::string text = F2::json::serializeJSONString(value);
    F2::json::JsonValue again;
    if (!automation::parseArguments(text.c_str(), again) || F2::json::serializeJSONString(again) != text)
        std::abort();
    return 0;
}
