// Configuration text and command line. Oracle: every parsed pair is trimmed and free of
// ">" and line breaks, and writing the pairs out and parsing them again gives them back
// (pairs whose text the comment rules would eat are left out of that check).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mv/utils/MVConfiguration.h"
#include "mv/utils/MVStringUtils.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool trimmed(const std::string& text)
{
    return F2::MVStringUtils::trim(text) == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    F2::MVConfiguration config;
    config.parseConfigurationData(text);

    F2::MVConfiguration safe;
    for (const auto& [key, value] : config.getValues()) {
        check(trimmed(key) && trimmed(value));
        check(key.find('>') == std::string::npos && value.find('>') == std::string::npos);
        check(key.find('\n') == std::string::npos && value.find('\n') == std::string::npos);
        if (key.find('/') != std::string::npos || value.find('/') != std::string::npos || key.starts_with('#'))
            continue;
        safe.set(key, value);
        int number = 0;
        float real = 0;
        bool flag = false;
        config.get(key, number, 0);
        config.get(key, real, 0.0f);
        config.get(key, flag, false);
    }
    safe.writeNewConfiguration();
    safe.writeComment("fuzz");
    for (const auto& entry : safe.getValues())
        safe.write(entry.first);
    F2::MVConfiguration reread;
    reread.parseConfigurationData(safe.getOutput());
    check(reread.getValues() == safe.getValues());

    F2::MVConfiguration options;
    options.setFromCommandLine(F2::MVStringUtils::split(text, ' '), {"w"}, "fuzz");
    return 0;
}
