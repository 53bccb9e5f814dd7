#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "f2/core/model/ModelValue.h"
#include "f2/l10n/FormatStringContext.h"
#include "f2/l10n/LocalizationSeam.h"
#include "f2/parsing/Allocator.h"

namespace F2::l10n {

namespace details {
class MessagePart;
}

// A message-format text parsed once into a message tree. Copies share the tree (immutable,
// reference counted atomically), so one parse may be formatted on several threads, each
// with its own context. A message that does not parse is logged once and formats to "".
class FormatString {
public:
    FormatString() = default;
    FormatString(const std::string& message);
    FormatString(const char* message, std::size_t length);
    FormatString(const char* message);

    std::string format(const FormatStringContext& context) const;
    bool isEmpty() const noexcept { return !m_state || !m_state->root; }

private:
    struct State {
        details::MessagePart* root = nullptr;
        parsing::Allocator pool;
    };

    void parse(const char* message, std::size_t length);

    std::shared_ptr<const State> m_state;
};

// A format string paired with the values, locale, currency and offset of one evaluation.
// Setters return *this so calls chain.
class Format {
public:
    Format(const std::string& message) : m_string(message) {}
    Format(const char* message) : m_string(message) {}
    Format(const char* message, std::size_t length) : m_string(message, length) {}
    Format(const FormatString& string) : m_string(string) {}

    Format& arg(ModelValue value)
    {
        m_context.addValue(std::move(value));
        return *this;
    }
    Format& arg(const std::string& name, ModelValue value)
    {
        m_context.addValue(name, std::move(value));
        return *this;
    }
    Format& arg(int index, ModelValue value)
    {
        m_context.addValue(index, std::move(value));
        return *this;
    }
    Format& currency(std::string code)
    {
        m_context.setCurrency(std::move(code));
        return *this;
    }
    Format& locale(std::string code)
    {
        m_context.setLocaleCode(std::move(code));
        return *this;
    }

    FormatStringContext& context() noexcept { return m_context; }
    operator std::string() const { return m_string.format(m_context); }
    std::string str() const { return m_string.format(m_context); }

private:
    FormatString m_string;
    FormatStringContext m_context;
};

namespace details {

// A value given to a message by name: F2::l10n::named("amount", 5) fills {amount}.
template <typename T>
struct named_arg {
    std::string name;
    T value;
};

template <typename T>
struct arg_setter {
    template <typename U>
    static void SetArg(Format& format, U&& value)
    {
        format.arg(ModelValue(std::forward<U>(value)));
    }
};

template <typename T>
struct arg_setter<named_arg<T>> {
    static void SetArg(Format& format, named_arg<T> value)
    {
        format.arg(std::move(value.name), ModelValue(static_cast<const std::remove_reference_t<T>&>(value.value)));
    }
};

template <typename... Args>
Format& format(Format& target, Args&&... args)
{
    (arg_setter<std::remove_cvref_t<Args>>::SetArg(target, std::forward<Args>(args)), ...);
    return target;
}

} // namespace details

template <typename T>
details::named_arg<T> named(std::string name, T&& value)
{
    return details::named_arg<T>{std::move(name), std::forward<T>(value)};
}

template <typename... Args>
std::string format(const FormatString& string, Args&&... args)
{
    Format target(string);
    details::format(target, std::forward<Args>(args)...);
    return target;
}

template <typename... Args>
std::string format(const char* message, Args&&... args)
{
    Format target(message);
    details::format(target, std::forward<Args>(args)...);
    return target;
}

} // namespace F2::l10n

namespace F2 {

// The translation of `key` with the arguments applied in order; "" for an unknown key.
template <typename... Args>
std::string LOC(std::string_view key, Args&&... args)
{
    l10n::Format target(l10n::LookupTranslation(key));
    l10n::details::format(target, std::forward<Args>(args)...);
    return target;
}

} // namespace F2
