// The texts a GL driver hands back: GL_VERSION, GL_SHADING_LANGUAGE_VERSION and the extension
// list. The shading-language reader is checked against the regular expression it stands for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>

#include "f2-platforms/renderer/GL/GLFunctions.h"

using namespace F2::renderer::GL;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Exact-size copy, NUL-terminated where the driver's text would end.
    auto text = std::make_unique<char[]>(size + 1);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';

    int major = -1;
    int minor = -1;
    if (ParseGLVersion(text.get(), &major, &minor)) {
        if (major < 0 || major > 9 || minor < 0 || minor > 9)
            std::abort();
        const char* dot = std::strchr(text.get(), '.');
        if (!dot || dot == text.get() || dot[-1] - '0' != major || dot[1] - '0' != minor)
            std::abort();
    }

    const int version = ParseShadingLanguageVersion(text.get());
    // std::regex recurses per character; keep the oracle to texts a driver could return.
    const std::string asString(text.get());
    if (asString.size() <= 256) {
        static const std::regex pattern("([1-9]).([0-9]+)", std::regex::ECMAScript);
        std::smatch match;
        int expected = 0;
        if (std::regex_search(asString, match, pattern)) {
            const std::string digits = match[1].str() + match[2].str();
            expected = digits.size() > 9 ? -1 : std::atoi(digits.c_str());
        }
        if (expected >= 0 && version != expected)
            std::abort();
        if (expected < 0 && version < 100000000)
            std::abort();
    }

    // Extension search is a plain substring test: the text always finds its own halves.
    const std::string extensions(reinterpret_cast<const char*>(data), size);
    const std::string half = extensions.substr(0, size / 2);
    if (!HasGLExtension(extensions, half.c_str()) && half.find('\0') == std::string::npos)
        std::abort();
    return 0;
}
