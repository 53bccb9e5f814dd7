#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace F2 {
class ModelIndex;
}

namespace F2::ui {

// The value of one layout attribute as written: literal text, template placeholders ("%N",
// filled from a template instance's arguments) and bindings to model data ("${...}").
class AttributeValue {
public:
    static constexpr std::size_t kNoColumn = ~std::size_t(0);

    struct TemplatePlaceholder {
        std::string text; // as written ("%1") until an argument replaces it
        std::size_t index = 0;
    };

    struct Binding {
        std::string role;       // empty: the display role
        std::string columnName; // empty: no column by name
        std::size_t columnIndex = kNoColumn;

        // The text of the binding at the index: another cell of the same row when it names a
        // column, the bound cell itself otherwise.
        std::string resolve(const ModelIndex& index) const;
    };

    using Part = std::variant<std::string, TemplatePlaceholder, Binding>;

    AttributeValue() = default;
    explicit AttributeValue(std::string text);

    void addText(std::string text);
    void addTemplatePlaceholder(std::string text);
    void addAttributeBinding(std::string role);
    void addAttributeBinding(std::string role, std::string columnName);
    void addAttributeBinding(std::string role, std::size_t columnIndex);

    void setTemplatePlaceholder(std::size_t index, const std::string& value);
    void setTemplatePlaceholders(std::vector<const char*> args);
    void setTemplatePlaceholders(std::vector<std::string> args);

    bool hasBindings() const noexcept { return m_hasBindings; }
    bool hasTemplatePlaceholders() const noexcept { return m_hasTemplatePlaceholders; }
    bool isSimpleAttribute() const noexcept { return !m_isList; }

    // The text with every binding left out.
    std::string getValue() const;
    // The text with every binding resolved at the index.
    std::string getValue(const ModelIndex& index) const;

    // The parts in order (the one part of the simple form included).
    std::vector<Part> getParts() const;

private:
    void addPart(Part part);
    template <typename Fill>
    void forEachPlaceholder(Fill fill);
    template <typename Resolve>
    std::string build(Resolve resolve) const;

    Part m_single = std::string();
    std::vector<Part> m_parts;
    bool m_isList = false;
    bool m_holdsValue = false;
    bool m_hasBindings = false;
    bool m_hasTemplatePlaceholders = false;
};

} // namespace F2::ui
