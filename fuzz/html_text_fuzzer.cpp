// Character-reference decoding, escaping and link insertion on arbitrary text.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "mv/utils/MVStringUtils.h"

using F2::MVStringUtils;

namespace {

size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::string decoded = input;
    MVStringUtils::decodeHtmlSpecialChars(decoded);

    // Escaped text has no markup left; links add balanced anchors and nothing else.
    std::string escaped = input;
    MVStringUtils::encodeHtmlSpecialChars(escaped);
    if (escaped.find_first_of("<>\"'") != std::string::npos)
        std::abort();

    std::string linked = input;
    MVStringUtils::insertUrlHtmlLinks(linked, "kestrel");
    if (countOf(linked, "<a href=\"") != countOf(linked, "</a>"))
        std::abort();
    if (input.find("://") == std::string::npos && linked != escaped)
        std::abort();
    std::string bare = linked;
    MVStringUtils::cleanTags(bare);
    if (bare.find_first_of("<>") != std::string::npos)
        std::abort();

    std::string tags = input;
    MVStringUtils::cleanTags(tags);
    std::string quotes = input;
    MVStringUtils::stripQuotes(quotes);
    MVStringUtils::getAttributeValue(input, "src");
    std::map<std::string, std::string> attributes;
    MVStringUtils::parseAttributes(input, attributes);
    return 0;
}
