// Quote-aware scanning: the one-pass split against the slow one, and the splits and the
// comment stripper against their own invariants.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mv/utils/MVStringUtils.h"

using F2::MVStringUtils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the delimiter: 1 to 3 bytes taken from the input's end.
    size_t delimiterSize = 1 + data[0] % 3;
    if (size < 1 + delimiterSize)
        return 0;
    std::string delimiter(reinterpret_cast<const char*>(data + size - delimiterSize), delimiterSize);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1 - delimiterSize);

    std::string slowInput = text;
    std::vector<std::string> slow = MVStringUtils::splitInCodeSlow(slowInput, delimiter);
    if (MVStringUtils::join(slow, delimiter) != text)
        std::abort();
    bool documentedDifference = delimiter.front() == '"' && text.compare(0, delimiter.size(), delimiter) == 0;
    if (!text.empty() && !documentedDifference && MVStringUtils::splitInCode(text, delimiter) != slow)
        std::abort();

    std::vector<std::string> pieces;
    MVStringUtils::splitInCode3(text, pieces);
    if (text.find('\0') == std::string::npos && MVStringUtils::join(pieces, ',') != text)
        std::abort();

    std::string block = text;
    if (MVStringUtils::join(MVStringUtils::splitInCode2(block, delimiter, "{", "}"), delimiter) != text)
        std::abort();

    std::string cleaned = text;
    MVStringUtils::cleanComments(cleaned);
    if (cleaned.size() > text.size() || cleaned.find("/*") != std::string::npos)
        std::abort();

    MVStringUtils::getFirstQuotation(text);
    for (size_t position : {size_t{0}, text.size() / 2, text.size(), text.size() + 1}) {
        MVStringUtils::isInsideQuotes(text, position);
        MVStringUtils::findInCode(text, delimiter, position);
        size_t closure = MVStringUtils::findClosure(text, position, '(', ')');
        size_t word = MVStringUtils::endOfWord(text, position);
        if (!text.empty() && (closure >= text.size() || (word >= text.size() && word != std::string::npos)))
            std::abort();
        MVStringUtils::findPrevSymbolPos(text, ';', position);
    }
    return 0;
}
