#include "f2/core/ui/details/VUICommandsList.h"

#include <cstring>
#include <vector>

#include "f2/parsing/Allocator.h"

namespace F2::ui::details {

const char* const CommandNames[23] = {
    "INVALID",
    "START_ELEMENT",
    "END_ELEMENT",
    "SET_ELEMENT_NAME",
    "SET_ELEMENT_NAME_PLACEHOLDER",
    "START_ATTRIBUTE",
    "ADD_ATTRIBUTE_TEXT_VALUE",
    "ADD_ATTRIBUTE_PLACEHOLDER_VALUE",
    "END_ATTRIBUTE",
    "START_BINDING",
    "END_BINDING",
    "SET_BINDING_COL_INDEX",
    "SET_BINDING_COL_NAME",
    "SET_BINDING_ROLE",
    "SET_BINDING_COL_INDEX_PLACEHOLDER",
    "SET_BINDING_ROLE_PLACEHOLDER",
    "START_TEMPLATE",
    "END_TEMPLATE",
    "START_TEMPLATE_INSTANTIATION",
    "END_TEMPLATE_INSTANTIATION",
    "ADD_TEMPLATE_PLACEHOLDER",
    "ADD_PARAMS_PLACEHOLDER",
    "ADD_CONTENT_PLACEHOLDER",
};

const char* getCommandName(VUICommandType kind) noexcept
{
    return kind >= INVALID && kind <= ADD_CONTENT_PLACEHOLDER ? CommandNames[kind] : "?";
}

struct VUICommandsList::Record {
    parsing::Allocator allocator;
    // Block pointers only; the blocks themselves are in the arena.
    std::vector<VUICommand*> blocks;
    std::size_t size = 0;
    bool hasInstantiations = false;
};

VUICommandsList::VUICommandsList() : m_record(std::make_unique<Record>()) {}

VUICommandsList::VUICommandsList(VUICommandsList&& other) noexcept = default;
VUICommandsList& VUICommandsList::operator=(VUICommandsList&& other) noexcept = default;
VUICommandsList::~VUICommandsList() = default;

namespace {

bool carriesText(VUICommandType kind)
{
    switch (kind) {
    case INVALID:
    case END_ELEMENT:
    case END_ATTRIBUTE:
    case START_BINDING:
    case END_BINDING:
    case END_TEMPLATE:
    case END_TEMPLATE_INSTANTIATION:
        return false;
    default:
        return true;
    }
}

} // namespace

void VUICommandsList::appendCommand(VUICommandType kind, const char* text)
{
    if (!m_record)
        m_record = std::make_unique<Record>();
    Record& record = *m_record;
    const char* stored = nullptr;
    if (carriesText(kind) && text && *text) {
        std::size_t length = std::strlen(text);
        if (kind == SET_BINDING_COL_NAME) {
            // The quotes go; a pair of quotes with nothing between leaves no text.
            if (length > 2)
                stored = record.allocator.copyString(text + 1, length - 2);
        } else {
            stored = record.allocator.copyString(text, length);
        }
    }
    push(stored, kind);
}

void VUICommandsList::appendCommand(const VUICommand& command)
{
    if (!m_record)
        m_record = std::make_unique<Record>();
    const char* stored = nullptr;
    if (carriesText(command.kind) && command.text && *command.text)
        stored = m_record->allocator.copyString(command.text);
    push(stored, command.kind);
}

void VUICommandsList::push(const char* stored, VUICommandType kind)
{
    Record& record = *m_record;
    const std::size_t slot = record.size % kBlockSize;
    if (slot == 0) {
        auto* block = static_cast<VUICommand*>(record.allocator.allocateMessageObject(sizeof(VUICommand) * kBlockSize));
        record.blocks.push_back(block);
    }
    record.blocks.back()[slot] = VUICommand{stored, kind};
    ++record.size;
    if (kind == START_TEMPLATE_INSTANTIATION)
        record.hasInstantiations = true;
}

std::size_t VUICommandsList::size() const noexcept
{
    return m_record ? m_record->size : 0;
}

const VUICommand& VUICommandsList::operator[](std::size_t index) const noexcept
{
    return m_record->blocks[index / kBlockSize][index % kBlockSize];
}

bool VUICommandsList::hasTemplateInstantiations() const noexcept
{
    return m_record && m_record->hasInstantiations;
}

} // namespace F2::ui::details
