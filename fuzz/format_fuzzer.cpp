// Message-format parsing and formatting. Oracles: any input parses or fails without harm and
// releases its parser memory; a parsed message formats the same way twice; and the input
// wrapped in backtick quotes (backticks doubled, no leading backtick) is literal text that formats back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "f2/l10n/FormatStringContext.h"
#include "f2/l10n/LocalizationSeam.h"
#include "f2/l10n/details/MessagePart.h"
#include "f2/l10n/details/Parser.h"
#include "f2/parsing/Allocator.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::string formatOnce(const F2::l10n::details::MessagePart* root, const F2::l10n::FormatStringContext& context)
{
    F2::l10n::details::OutputBuffer buffer;
    if (root)
        root->write(buffer, context);
    return std::string(buffer.data(), buffer.size());
}

// Parses exactly `size` bytes from a heap buffer of that size, so a read past the end shows.
bool parseAndFormat(const char* data, std::size_t size, const F2::l10n::FormatStringContext& context,
                    std::string& out)
{
    std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    if (size)
        std::memcpy(exact.get(), data, size);
    F2::parsing::Allocator allocator;
    F2::l10n::details::Parser parser(&allocator, exact.get(), size);
    check(allocator.parserPool() == nullptr);
    if (parser.isFailed()) {
        check(parser.getErrorMessage().rfind("Unexpected token '", 0) == 0);
        return false;
    }
    out = formatOnce(parser.getMessage(), context);
    check(out == formatOnce(parser.getMessage(), context));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool localeSet = [] {
        F2::l10n::SetProcessLocaleCode("ru_RU");
        return true;
    }();
    (void)localeSet;

    F2::l10n::FormatStringContext context;
    context.addValue(3);
    context.addValue(std::string("two"));
    context.addValue(-21LL);
    context.addValue(2.5);
    context.addValue("name", std::string("ann"));
    context.setCurrency("USD");

    const auto* text = reinterpret_cast<const char*>(data);
    std::string formatted;
    parseAndFormat(text, size, context, formatted);

    // A leading backtick would pair with the opening quote into an escaped one.
    if (size == 0 || text[0] == '`')
        return 0;
    std::string quoted = "`";
    for (std::size_t i = 0; i < size; ++i) {
        quoted += text[i];
        if (text[i] == '`')
            quoted += '`';
    }
    quoted += '`';
    std::string literal;
    check(parseAndFormat(quoted.data(), quoted.size(), context, literal));
    // Text parts end at a zero byte.
    check(literal == std::string(text, strnlen(text, size)));
    return 0;
}
