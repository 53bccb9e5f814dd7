#pragma once

#include <cstddef>
#include <vector>

namespace F2::ui {
namespace details {
class VUICommandsList;
}
class VUIParser;
struct UITemplate;

// One template instance turned into the commands its elements are built from: the
// template's body with the instance's attributes at "%params" and its content at "%content",
// and the instance's argument texts.
class UITemplateInstantiation {
public:
    UITemplateInstantiation() = default;
    UITemplateInstantiation(const UITemplateInstantiation&) = delete;
    UITemplateInstantiation& operator=(const UITemplateInstantiation&) = delete;
    ~UITemplateInstantiation();

    // Reads the instance whose first command after START_TEMPLATE_INSTANTIATION is at `index`
    // of `list` (no instance when `list` is null) and prepares the commands of `tmpl` (which may
    // be null). Returns the number of commands read, through the instance's closing command.
    std::size_t buildInstantiation(const VUIParser* parser, const UITemplate* tmpl,
                                   const details::VUICommandsList* list, std::size_t index);
    void reset();

    // Point into the list the instance was read from; null for an empty argument.
    std::vector<const char*> arguments;
    const details::VUICommandsList* commands = nullptr;
    std::size_t startIndex = 0;
    bool ownsCommands = false;
};

} // namespace F2::ui
