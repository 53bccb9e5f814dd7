#include "f2/core/ui/UITemplateInstantiation.h"

#include "f2/core/ui/UITemplate.h"
#include "f2/core/ui/VUIParser.h"
#include "f2/core/ui/details/VUICommandsList.h"

namespace F2::ui {

using namespace details;

UITemplateInstantiation::~UITemplateInstantiation()
{
    reset();
}

void UITemplateInstantiation::reset()
{
    if (ownsCommands)
        delete commands;
    commands = nullptr;
}

namespace {

constexpr std::size_t kNone = ~std::size_t(0);

void copyRange(VUICommandsList& out, const VUICommandsList* list, std::size_t begin, std::size_t end)
{
    if (!list || begin == kNone)
        return;
    for (std::size_t i = begin; i < end && i < list->size(); ++i)
        out.appendCommand((*list)[i]);
}

} // namespace

std::size_t UITemplateInstantiation::buildInstantiation(const VUIParser* parser, const UITemplate* tmpl,
                                                        const VUICommandsList* list, std::size_t index)
{
    std::size_t read = 0;
    std::size_t paramsBegin = kNone;
    std::size_t paramsEnd = kNone;
    std::size_t contentBegin = kNone;
    std::size_t contentEnd = kNone;
    if (list) {
        std::size_t depth = 1;
        std::size_t i = index;
        const std::size_t size = list->size();
        while (i < size) {
            const VUICommand& command = (*list)[i];
            switch (command.kind) {
            case ADD_TEMPLATE_PLACEHOLDER:
                if (depth == 1)
                    arguments.push_back(command.text);
                break;
            case START_ATTRIBUTE:
                if (depth == 1 && contentBegin == kNone && paramsBegin == kNone)
                    paramsBegin = i;
                break;
            case START_ELEMENT:
                if (depth == 1 && contentBegin == kNone)
                    contentBegin = i;
                break;
            case START_TEMPLATE_INSTANTIATION:
                if (depth == 1 && contentBegin == kNone)
                    contentBegin = i;
                ++depth;
                break;
            case END_ELEMENT:
                if (depth == 1)
                    contentEnd = i + 1;
                break;
            case END_TEMPLATE_INSTANTIATION:
                --depth;
                if (depth == 1)
                    contentEnd = i + 1;
                break;
            default:
                break;
            }
            ++i;
            if (depth == 0)
                break;
        }
        read = i - index;
        if (paramsBegin != kNone)
            paramsEnd = contentBegin != kNone ? contentBegin : (depth == 0 ? i - 1 : i);
        if (contentBegin != kNone && contentEnd == kNone)
            contentEnd = contentBegin;
    }

    if (!tmpl || !tmpl->hasBody() || !tmpl->commands)
        return read;

    const VUICommandsList& source = *tmpl->commands;
    std::size_t end = tmpl->bodyIndex;
    while (end < source.size() && source[end].kind != END_TEMPLATE)
        ++end;

    if (tmpl->hasParamsPlaceholder() || tmpl->hasContentPlaceholder()) {
        auto* out = new VUICommandsList;
        for (std::size_t i = tmpl->bodyIndex; i < end; ++i) {
            if (i == tmpl->paramsIndex)
                copyRange(*out, list, paramsBegin, paramsEnd);
            else if (i == tmpl->contentIndex)
                copyRange(*out, list, contentBegin, contentEnd);
            else
                out->appendCommand(source[i]);
        }
        commands = out;
        startIndex = 0;
        ownsCommands = true;
    } else if (tmpl->hasInstantiations) {
        auto* out = new VUICommandsList;
        copyRange(*out, &source, tmpl->bodyIndex, end);
        commands = out;
        startIndex = 0;
        ownsCommands = true;
    } else {
        // Nothing to insert or expand: build straight from the template's own list.
        commands = &source;
        startIndex = tmpl->bodyIndex;
        ownsCommands = false;
        return read;
    }

    if (tmpl->hasInstantiations && parser) {
        auto* owned = const_cast<VUICommandsList*>(commands);
        *owned = parser->preprocess(std::move(*owned), 0);
    }
    return read;
}

} // namespace F2::ui
