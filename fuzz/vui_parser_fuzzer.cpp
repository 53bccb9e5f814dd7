// Layout-language scanning and parsing. Oracles: any input parses or fails without harm and
// gives its parser memory back; a parsed list has balanced start and end commands; and the
// input written as one quoted value parses back to exactly the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "f2/core/ui/VUIQuote.h"
#include "f2/core/ui/details/Parser.h"
#include "f2/parsing/Allocator.h"

namespace {

using namespace F2::ui::details;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

VUICommandType endOf(VUICommandType start)
{
    switch (start) {
    case START_ELEMENT:
        return END_ELEMENT;
    case START_ATTRIBUTE:
        return END_ATTRIBUTE;
    case START_BINDING:
        return END_BINDING;
    case START_TEMPLATE:
        return END_TEMPLATE;
    default:
        return END_TEMPLATE_INSTANTIATION;
    }
}

void checkBalanced(const VUICommandsList& list)
{
    std::vector<VUICommandType> open;
    for (const VUICommand& command : list) {
        switch (command.kind) {
        case START_ELEMENT:
        case START_ATTRIBUTE:
        case START_BINDING:
        case START_TEMPLATE:
        case START_TEMPLATE_INSTANTIATION:
            open.push_back(command.kind);
            break;
        case END_ELEMENT:
        case END_ATTRIBUTE:
        case END_BINDING:
        case END_TEMPLATE:
        case END_TEMPLATE_INSTANTIATION:
            check(!open.empty() && endOf(open.back()) == command.kind);
            open.pop_back();
            break;
        default:
            break;
        }
    }
    check(open.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    if (size)
        std::memcpy(exact.get(), data, size);
    {
        F2::parsing::Allocator allocator;
        Parser parser(&allocator, exact.get(), size);
        check(allocator.parserPool() == nullptr);
        if (parser.isFailed())
            check(parser.getCommandsList().empty() && !parser.getErrorMessage().empty());
        else
            checkBalanced(parser.getCommandsList());
    }

    // Command texts are C strings: a NUL byte would end them early.
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (input.find('\0') != std::string::npos)
        return 0;
    const std::string quoted = F2::ui::makeAttributeText("a", input);
    F2::parsing::Allocator allocator;
    Parser parser(&allocator, quoted.data(), quoted.size());
    check(!parser.isFailed());
    const VUICommandsList& list = parser.getCommandsList();
    std::string value;
    check(list.size() >= 2 && list[0].kind == START_ATTRIBUTE && list[list.size() - 1].kind == END_ATTRIBUTE);
    for (std::size_t i = 1; i + 1 < list.size(); ++i) {
        check(list[i].kind == ADD_ATTRIBUTE_TEXT_VALUE);
        if (list[i].text)
            value += list[i].text;
    }
    check(value == input);
    return 0;
}
