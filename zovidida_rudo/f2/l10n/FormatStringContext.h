#pragma once

#include <chrono>
#include <string>
#include <unordered_map>

#include "f2/core/model/ModelIndex.h"
#include "f2/core/model/ModelValue.h"
#include "f2/l10n/details/InlineValueList.h"

namespace F2::l10n {

// What one evaluation of a message needs: values by position and by name (or a model item
// to read them from), a locale code, a currency and a time-zone offset.
// A context holds either an item binding or explicit values: binding clears the values,
// adding a value unbinds the item.
class FormatStringContext {
public:
    FormatStringContext();
    FormatStringContext(const FormatStringContext&) = default;
    FormatStringContext(FormatStringContext&&) noexcept = default;
    FormatStringContext& operator=(const FormatStringContext&) = default;
    FormatStringContext& operator=(FormatStringContext&&) noexcept = default;
    virtual ~FormatStringContext();

    virtual void addValue(ModelValue value);
    virtual void addValue(const std::string& name, ModelValue value);
    // Pads with empty values up to the index. A negative index is ignored.
    virtual void addValue(int index, ModelValue value);
    virtual ModelValue getValue(unsigned long index) const;
    virtual ModelValue getValue(const char* name) const;
    ModelValue getValue(const std::string& name) const { return getValue(name.c_str()); }

    void setModelIndex(const ModelIndex& index);
    void reset();

    void setLocaleCode(std::string code) { m_localeCode = std::move(code); }
    const std::string& getLocaleCode() const noexcept { return m_localeCode; }
    void setCurrency(std::string currency) { m_currency = std::move(currency); }
    const std::string& getCurrency() const noexcept { return m_currency; }
    void setTZOffset(std::chrono::seconds offset) noexcept { m_tzOffset = offset; }
    std::chrono::seconds getTZOffset() const noexcept { return m_tzOffset; }

    // Contexts created after the call start with this offset; existing ones keep theirs.
    static void SetDefaultTZOffset(std::chrono::seconds offset);

private:
    ModelValue getBoundValue(const char* name) const;

    ModelIndexPersistent m_item;
    details::InlineValueList m_values;
    std::unordered_map<std::string, ModelValue> m_namedValues;
    std::string m_localeCode;
    std::string m_currency;
    std::chrono::seconds m_tzOffset;
};

} // namespace F2::l10n
