#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "f2/core/model/ModelValue.h"
#include "f2/l10n/FormatStringContext.h"
#include "f2/l10n/details/ArgumentFormatters.h"
#include "f2/l10n/details/MessagePart.h"

namespace F2::l10n::details {

// The value an argument names: by name (name set) or by position (name null).
struct ArgName {
    const char* name = nullptr;
    int index = 0;

    ArgName() = default;
    // Copies the name into the message pool; a null name stays null with index 0.
    ArgName(parsing::Allocator* allocator, const char* text);
    explicit ArgName(int position) noexcept : index(position) {}
    ArgName(const ArgName&) = default;
    ArgName(ArgName&& other) noexcept = default;
    ArgName& operator=(const ArgName&) = default;
    ArgName& operator=(ArgName&&) noexcept = default;

    bool isNamed() const noexcept { return name != nullptr; }
    bool operator==(const ArgName& other) const noexcept;
};

class Argument : public MessagePart {
public:
    Argument() noexcept : MessagePart(ArgumentPart) {}
    explicit Argument(ArgName name) noexcept : MessagePart(ArgumentPart), m_name(name) {}

    const ArgName& getName() const noexcept { return m_name; }
    ModelValue getValue(const FormatStringContext& context) const;

private:
    ArgName m_name;
};

// A plain placeholder: {0}, {name}, {} or the percent forms %2 and %name, which keep their
// text to show when no value is given.
class NoneArg final : public Argument {
public:
    explicit NoneArg(ArgName name) noexcept : Argument(name) {}
    NoneArg(parsing::Allocator* allocator, const char* name);
    NoneArg(parsing::Allocator* allocator, int position);

    const char* getPlaceholder() const noexcept { return m_placeholder; }

protected:
    void writeSelf(OutputBuffer& buffer, const FormatStringContext& context) const override;

private:
    const char* m_placeholder = nullptr;
};

struct ArgStyle {
    enum Kind : int {
        None = 0,
        Integer = 1,
        Short = 2,
        Long = 3,
        NumericShort = 4,
        NumericLong = 5,
        Explicit = 6,
    };

    int kind = None;
    const char* pattern = nullptr;

    ArgStyle() = default;
    // A style keyword; anything not in the table is kind 0.
    explicit ArgStyle(const char* keyword) noexcept;
    // An explicit pattern, copied into the message pool.
    ArgStyle(parsing::Allocator* allocator, const char* pattern);
};

// A typed argument: {0,number}, {0,date,short}, {2,number,`02`}.
class SimpleArg final : public Argument {
public:
    enum ArgType : std::uint8_t {
        Number = 0,
        Money = 1,
        Date = 2,
        Time = 3,
        Duration = 4,
    };

    SimpleArg(ArgName name, const char* typeWord) noexcept;
    SimpleArg(ArgName name, const char* typeWord, ArgStyle style) noexcept;

    ArgType getArgType() const noexcept { return m_type; }
    const ArgStyle& getStyle() const noexcept { return m_style; }

    // Which entry of its formatter family an argument of this type and style calls.
    static FormatterEntry EntryFor(ArgType type, int styleKind) noexcept;
    // The time handed to date, time and duration formatters: integers count seconds,
    // durations and nanosecond time points convert; anything else is 0.
    static std::chrono::nanoseconds TimeValue(const ModelValue& value);

protected:
    void writeSelf(OutputBuffer& buffer, const FormatStringContext& context) const override;

private:
    ArgType m_type;
    ArgStyle m_style;
};

struct Selector {
    ArgName key;
    bool isDefault = false;

    explicit Selector(bool isDefaultSelector) noexcept : isDefault(isDefaultSelector) {}
    explicit Selector(ArgName name) noexcept : key(name) {}
    Selector(Selector&&) noexcept = default;
};

// The branches of a select or plural argument, in the order written. Entries live in the
// message pool; a repeated key stays and lookups find the first.
class CompoundList {
public:
    explicit CompoundList(parsing::Allocator* allocator) noexcept : m_allocator(allocator) {}
    CompoundList(CompoundList&&) noexcept = default;
    CompoundList& operator=(CompoundList&&) noexcept = default;

    // The default selector sets (or replaces) the default branch; others append an entry.
    void addValue(Selector selector, MessagePart* message);

    // The first matching entry's branch; null when none matches or its branch is empty.
    const MessagePart* getValue(const std::string& name) const noexcept;
    const MessagePart* getValue(const char* name) const noexcept;
    const MessagePart* getValue(int index) const noexcept;
    // Text values match names; anything else is read as a 32-bit integer (0 by default).
    const MessagePart* getValue(const ModelValue& value) const;
    const MessagePart* getDefaultValue() const noexcept { return m_default; }

    struct Entry {
        ArgName key;
        MessagePart* message;
        Entry* next;
    };
    const Entry* firstEntry() const noexcept { return m_first; }

private:
    parsing::Allocator* m_allocator;
    Entry* m_first = nullptr;
    Entry* m_last = nullptr;
    MessagePart* m_default = nullptr;
};

class SelectArg final : public Argument {
public:
    SelectArg(ArgName name, CompoundList list) noexcept : Argument(name), m_list(std::move(list)) {}

    const CompoundList& getList() const noexcept { return m_list; }

protected:
    void writeSelf(OutputBuffer& buffer, const FormatStringContext& context) const override;

private:
    CompoundList m_list;
};

struct PluralStyle {
    CompoundList list;
    int offset = 0;

    explicit PluralStyle(parsing::Allocator* allocator) noexcept : list(allocator) {}
    PluralStyle(PluralStyle&&) noexcept = default;
};

class PluralArg final : public Argument {
public:
    PluralArg(ArgName name, PluralStyle&& style) noexcept
        : Argument(name)
        , m_list(std::move(style.list))
        , m_offset(style.offset)
    {
    }

    const CompoundList& getList() const noexcept { return m_list; }
    int getOffset() const noexcept { return m_offset; }

protected:
    void writeSelf(OutputBuffer& buffer, const FormatStringContext& context) const override;

private:
    CompoundList m_list;
    int m_offset;
};

// The context of one plural branch: "#" is the branch's number, everything else comes from
// the outer context. Locale, currency and offset are those of a fresh context.
class PluralContext final : public FormatStringContext {
public:
    explicit PluralContext(const FormatStringContext* outer) noexcept : m_outer(outer) {}

    void setNumber(long long number) noexcept { m_number = number; }

    using FormatStringContext::getValue;
    ModelValue getValue(unsigned long index) const override;
    ModelValue getValue(const char* name) const override;

private:
    long long m_number = 0;
    const FormatStringContext* m_outer;
};

} // namespace F2::l10n::details
