// The style value tokenizer and the readers built on it, on arbitrary text. Oracles: every
// token is taken from the text in order, and what the readers resolve stays finite and within
// the style limits.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "f2/core/html/StyleClass.h"
#include "f2/core/html/StyleLimits.h"
#include "f2/core/html/ValueParser.h"

using namespace F2::html;

namespace {

void bounded(float value, float limit)
{
    if (!std::isfinite(value) || std::fabs(value) > limit)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> exact(data, data + size);
    const std::string text(exact.data(), exact.size());

    size_t consumed = 0;
    for (const auto& [number, type] : ValueParser::extractValues(text)) {
        consumed += number.size() + type.size();
        if (!number.empty() && text.find(number) == std::string::npos)
            std::abort();
    }
    if (consumed > text.size())
        std::abort();

    StyleClass parent;
    StyleClass style;
    style.readStyleBorder(text);
    style.readStyleDisplay(text);
    auto dimensions = style.getDimensions();
    dimensions->getMargin()->readStyleEdges(text, true);
    dimensions->getPadding()->readStyleEdge(StyleEdge::LEFT, text, false);
    dimensions->getContent()->readStyleWidth(text);
    dimensions->getContent()->readStyleHeight(text);
    style.getFontSettings()->readStyleSize(text);
    style.getLineSettings()->readStyleHeight(text);

    parent.getDimensions()->getContent()->readStyleWidth("1000px");
    parent.getDimensions()->getContent()->assign(StyleRect(), 16);
    const auto& reference = *parent.getDimensions()->getContent();
    for (auto edge : {dimensions->getMargin(), dimensions->getPadding(), dimensions->getBorder()}) {
        edge->assign(*parent.getDimensions()->getMargin(), reference, 1e6f);
        for (int side = 0; side < 4; ++side) {
            bounded(edge->getEdgeValue(side), kMaxStyleLength);
            bounded(edge->getInitialEdge(side), kMaxStyleLength);
        }
    }
    dimensions->getContent()->assign(reference, 1e6f);
    bounded(dimensions->getContent()->width, kMaxStyleLength);
    bounded(dimensions->getContent()->height, kMaxStyleLength);
    for (int side = 0; side < 4; ++side)
        bounded(dimensions->getBorder()->getInitialEdge(side), kMaxBorderWidth);
    style.getFontSettings()->assignSize(-kMaxFontSize);
    bounded(style.getFontSettings()->getSize(), kMaxFontSize);
    style.getLineSettings()->assign(kMaxStyleLength, kMaxStyleLength);
    bounded(style.getLineSettings()->getHeight(), kMaxStyleLength);
    return 0;
}
