#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

namespace F2::parsing {
class Allocator;
}

namespace F2::ui::details {

enum VUICommandType : std::int32_t {
    INVALID = 0,
    START_ELEMENT = 1,
    END_ELEMENT = 2,
    SET_ELEMENT_NAME = 3,
    SET_ELEMENT_NAME_PLACEHOLDER = 4,
    START_ATTRIBUTE = 5,
    ADD_ATTRIBUTE_TEXT_VALUE = 6,
    ADD_ATTRIBUTE_PLACEHOLDER_VALUE = 7,
    END_ATTRIBUTE = 8,
    START_BINDING = 9,
    END_BINDING = 10,
    SET_BINDING_COL_INDEX = 11,
    SET_BINDING_COL_NAME = 12,
    SET_BINDING_ROLE = 13,
    SET_BINDING_COL_INDEX_PLACEHOLDER = 14,
    SET_BINDING_ROLE_PLACEHOLDER = 15,
    START_TEMPLATE = 16,
    END_TEMPLATE = 17,
    START_TEMPLATE_INSTANTIATION = 18,
    END_TEMPLATE_INSTANTIATION = 19,
    ADD_TEMPLATE_PLACEHOLDER = 20,
    ADD_PARAMS_PLACEHOLDER = 21,
    ADD_CONTENT_PLACEHOLDER = 22,
};

// Printable names of the command kinds, indexed by kind.
extern const char* const CommandNames[23];
const char* getCommandName(VUICommandType kind) noexcept;

struct VUICommand {
    const char* text; // NUL-terminated, owned by the list; null when the command has none
    VUICommandType kind;
};

// The flat form of parsed layout text. Commands and their texts live in the list's own arena;
// commands sit in blocks of 256, so appending never moves the ones already there.
class VUICommandsList {
public:
    static constexpr std::size_t kBlockSize = 256;

    VUICommandsList();
    VUICommandsList(VUICommandsList&& other) noexcept;
    VUICommandsList& operator=(VUICommandsList&& other) noexcept;
    VUICommandsList(const VUICommandsList&) = delete;
    VUICommandsList& operator=(const VUICommandsList&) = delete;
    ~VUICommandsList();

    void appendCommand(VUICommandType kind, const char* text);
    // A command of another list as it is stored there (a column name is not shortened again).
    void appendCommand(const VUICommand& command);

    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    const VUICommand& operator[](std::size_t index) const noexcept;
    bool hasTemplateInstantiations() const noexcept;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = VUICommand;
        using difference_type = std::ptrdiff_t;
        using pointer = const VUICommand*;
        using reference = const VUICommand&;

        const_iterator() = default;
        const_iterator(const VUICommandsList* list, std::size_t index) : m_list(list), m_index(index) {}
        reference operator*() const { return (*m_list)[m_index]; }
        pointer operator->() const { return &(*m_list)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator copy = *this;
            ++m_index;
            return copy;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const const_iterator& other) const { return m_index != other.m_index; }

    private:
        const VUICommandsList* m_list = nullptr;
        std::size_t m_index = 0;
    };

    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, size()}; }

private:
    void push(const char* stored, VUICommandType kind);

    struct Record;
    std::unique_ptr<Record> m_record;
};

} // namespace F2::ui::details
