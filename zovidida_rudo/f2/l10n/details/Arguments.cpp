#include "f2/l10n/details/Arguments.h"

#include <cstring>
#include <typeinfo>

#include "f2/l10n/details/PluralForms.h"
#include "f2/parsing/Allocator.h"

namespace F2::l10n::details {

ArgName::ArgName(parsing::Allocator* allocator, const char* text)
{
    if (text)
        name = allocator->copyString(text);
}

bool ArgName::operator==(const ArgName& other) const noexcept
{
    if (name && other.name)
        return std::strcmp(name, other.name) == 0;
    if (!name && !other.name)
        return index == other.index;
    return false;
}

ModelValue Argument::getValue(const FormatStringContext& context) const
{
    if (m_name.name)
        return context.getValue(m_name.name);
    // A negative position names no value.
    if (m_name.index < 0)
        return {};
    return context.getValue(static_cast<unsigned long>(m_name.index));
}

NoneArg::NoneArg(parsing::Allocator* allocator, const char* name)
    : Argument(ArgName(allocator, name))
{
    const std::size_t length = name ? std::strlen(name) : 0;
    auto* text = static_cast<char*>(allocator->allocateMessageObject(length + 2));
    text[0] = '%';
    if (length)
        std::memcpy(text + 1, name, length);
    text[length + 1] = '\0';
    m_placeholder = text;
}

NoneArg::NoneArg(parsing::Allocator* allocator, int position)
    : Argument(ArgName(position))
{
    auto* text = static_cast<char*>(allocator->allocateMessageObject(16));
    const auto end = fmt::format_to_n(text, 15, "%{}", position);
    *end.out = '\0';
    m_placeholder = text;
}

void NoneArg::writeSelf(OutputBuffer& buffer, const FormatStringContext& context) const
{
    const ModelValue value = getValue(context);
    if (value.isEmpty()) {
        if (m_placeholder)
            buffer.append(m_placeholder, m_placeholder + std::strlen(m_placeholder));
        return;
    }
    // Strings are written straight from the value, without an intermediate copy.
    if (const auto* text = value.getIf<std::string>()) {
        buffer.append(text->data(), text->data() + text->size());
        return;
    }
    const std::string text = value.getAsString(std::string());
    buffer.append(text.data(), text.data() + text.size());
}

ArgStyle::ArgStyle(const char* keyword) noexcept
{
    if (!keyword)
        return;
    if (std::strcmp(keyword, "integer") == 0)
        kind = Integer;
    else if (std::strcmp(keyword, "short") == 0)
        kind = Short;
    else if (std::strcmp(keyword, "long") == 0)
        kind = Long;
    else if (std::strcmp(keyword, "numeric_short") == 0)
        kind = NumericShort;
    else if (std::strcmp(keyword, "numeric_long") == 0)
        kind = NumericLong;
}

ArgStyle::ArgStyle(parsing::Allocator* allocator, const char* text)
    : kind(Explicit)
    , pattern(allocator->copyString(text))
{
}

namespace {

SimpleArg::ArgType argTypeOf(const char* word) noexcept
{
    if (!word)
        return SimpleArg::Number;
    if (std::strcmp(word, "money") == 0)
        return SimpleArg::Money;
    if (std::strcmp(word, "date") == 0)
        return SimpleArg::Date;
    if (std::strcmp(word, "time") == 0)
        return SimpleArg::Time;
    if (std::strcmp(word, "duration") == 0)
        return SimpleArg::Duration;
    return SimpleArg::Number;
}

} // namespace

SimpleArg::SimpleArg(ArgName name, const char* typeWord) noexcept
    : Argument(name)
    , m_type(argTypeOf(typeWord))
{
}

SimpleArg::SimpleArg(ArgName name, const char* typeWord, ArgStyle style) noexcept
    : Argument(name)
    , m_type(argTypeOf(typeWord))
    , m_style(style)
{
}

FormatterEntry SimpleArg::EntryFor(ArgType type, int styleKind) noexcept
{
    switch (styleKind) {
    case ArgStyle::Integer:
        return type == Number ? FormatterEntry::Integer : FormatterEntry::Default;
    case ArgStyle::Short:
        return FormatterEntry::Short;
    case ArgStyle::Long:
        return FormatterEntry::Long;
    case ArgStyle::NumericShort:
        return type == Number || type == Money ? FormatterEntry::Short : FormatterEntry::ShortNumeric;
    case ArgStyle::NumericLong:
        return type == Number || type == Money ? FormatterEntry::Long : FormatterEntry::LongNumeric;
    case ArgStyle::Explicit:
        return FormatterEntry::Explicit;
    default:
        return FormatterEntry::Default;
    }
}

std::chrono::nanoseconds SimpleArg::TimeValue(const ModelValue& value)
{
    using namespace std::chrono;
    if (value.isInteger()) {
        // Wraps like the 64-bit multiplication it stands for instead of overflowing.
        const auto seconds = static_cast<std::uint64_t>(value.getInt64(0));
        return nanoseconds(static_cast<std::int64_t>(seconds * 1'000'000'000ULL));
    }
    if (const auto* d = value.getIf<nanoseconds>())
        return *d;
    if (const auto* d = value.getIf<microseconds>())
        return duration_cast<nanoseconds>(*d);
    if (const auto* d = value.getIf<milliseconds>())
        return duration_cast<nanoseconds>(*d);
    if (const auto* d = value.getIf<seconds>())
        return duration_cast<nanoseconds>(*d);
    if (const auto* d = value.getIf<minutes>())
        return duration_cast<nanoseconds>(*d);
    if (const auto* d = value.getIf<hours>())
        return duration_cast<nanoseconds>(*d);
    nanoseconds sinceEpoch{0};
    if (value.getTimeSinceEpoch(sinceEpoch))
        return sinceEpoch;
    return nanoseconds(0);
}

void SimpleArg::writeSelf(OutputBuffer& buffer, const FormatStringContext& context) const
{
    const ModelValue value = getValue(context);
    const FormatterEntry entry = EntryFor(m_type, m_style.kind);
    const char* pattern = entry == FormatterEntry::Explicit ? m_style.pattern : nullptr;
    const IArgumentFormatters& formatters = GetArgumentFormatters();
    switch (m_type) {
    case Number:
        formatters.writeNumber(buffer, entry, value.getDouble(0.0), pattern);
        break;
    case Money:
        formatters.writeMoney(buffer, entry, value.getDouble(0.0), pattern, context.getCurrency());
        break;
    case Date:
        formatters.writeDate(context, buffer, entry, TimeValue(value), pattern);
        break;
    case Time:
        formatters.writeTime(context, buffer, entry, TimeValue(value), pattern);
        break;
    case Duration:
        formatters.writeDuration(buffer, entry, TimeValue(value), pattern, context.getLocaleCode());
        break;
    }
}

void CompoundList::addValue(Selector selector, MessagePart* message)
{
    if (selector.isDefault) {
        m_default = message;
        return;
    }
    auto* entry = m_allocator->createMessageObject<Entry>(Entry{selector.key, message, nullptr});
    if (m_last)
        m_last->next = entry;
    else
        m_first = entry;
    m_last = entry;
}

const MessagePart* CompoundList::getValue(const char* name) const noexcept
{
    for (const Entry* e = m_first; e; e = e->next)
        if (e->key.name && std::strcmp(e->key.name, name) == 0)
            return e->message;
    return nullptr;
}

const MessagePart* CompoundList::getValue(const std::string& name) const noexcept
{
    // Exact bytes: a name with an embedded NUL matches no key.
    for (const Entry* e = m_first; e; e = e->next)
        if (e->key.name && name.size() == std::strlen(e->key.name)
            && name.compare(0, name.size(), e->key.name) == 0)
            return e->message;
    return nullptr;
}

const MessagePart* CompoundList::getValue(int index) const noexcept
{
    for (const Entry* e = m_first; e; e = e->next)
        if (!e->key.name && e->key.index == index)
            return e->message;
    return nullptr;
}

const MessagePart* CompoundList::getValue(const ModelValue& value) const
{
    if (const auto* text = value.getIf<std::string>())
        return getValue(*text);
    if (value.isString())
        return getValue(value.getAsString(std::string()));
    return getValue(static_cast<int>(value.getInt32(0)));
}

void SelectArg::writeSelf(OutputBuffer& buffer, const FormatStringContext& context) const
{
    const MessagePart* branch = m_list.getValue(getValue(context));
    if (!branch)
        branch = m_list.getDefaultValue();
    if (branch)
        branch->write(buffer, context);
}

void PluralArg::writeSelf(OutputBuffer& buffer, const FormatStringContext& context) const
{
    PluralContext plural(&context);
    const ModelValue value = getValue(plural);
    if (value.isInteger()) {
        const std::int32_t n = value.getInt32(0);
        // An explicit "=n" branch wins, and its "#" is n itself, offset or not.
        if (const MessagePart* exact = m_list.getValue(static_cast<int>(n))) {
            plural.setNumber(n);
            exact->write(buffer, plural);
            return;
        }
        // 32-bit difference that wraps instead of overflowing.
        const auto shifted = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) - static_cast<std::uint32_t>(m_offset));
        const std::string& category = PluralForms::GetCardinalForm(plural.getLocaleCode(), static_cast<double>(shifted));
        plural.setNumber(shifted);
        if (!category.empty()) {
            if (const MessagePart* branch = m_list.getValue(category.c_str())) {
                branch->write(buffer, plural);
                return;
            }
        }
    }
    if (const MessagePart* fallback = m_list.getDefaultValue())
        fallback->write(buffer, plural);
}

ModelValue PluralContext::getValue(unsigned long index) const
{
    return m_outer->getValue(index);
}

ModelValue PluralContext::getValue(const char* name) const
{
    if (name && name[0] == '#' && name[1] == '\0')
        return ModelValue(m_number);
    return m_outer->getValue(name);
}

} // namespace F2::l10n::details
