// Traffic redaction over arbitrary recorder text: output is JSON (or empty), and
// redacting it again changes nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "automation/Automator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<char[]> copy(new char[size]);
    if (size)
        std::memcpy(copy.get(), data, size);
    const std::string once = automation::redactTraffic(std::string(copy.get(), size));
    if (!once.empty() && automation::redactTraffic(once) != once)
        std::abort();
    return 0;
}
