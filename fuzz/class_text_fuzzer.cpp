// Class attribute texts: the classes stay free of duplicates and empty names, and applying
// the same replacing text twice changes nothing the second time.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "f2/core/element/UIElement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    F2::UIElement element;
    element.addAttributeClasses(text);
    const auto classes = element.getClasses();
    const std::set<std::string> unique(classes.begin(), classes.end());
    if (unique.size() != classes.size() || unique.count(""))
        std::abort();
    const std::string replacing = "! " + text;
    element.addAttributeClasses(replacing);
    const auto first = element.getClasses();
    element.styling().restylePending = false;
    element.addAttributeClasses(replacing);
    if (element.getClasses() != first)
        std::abort();
    return 0;
}
