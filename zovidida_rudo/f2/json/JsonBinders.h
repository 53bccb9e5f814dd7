#pragma once

// Attribute binders: one binder joins a record's field to a member of its JSON object. A
// record lists them once, in jsonIO, and the same list reads and writes the record:
//
//     template <typename Context>
//     bool jsonIO(Context& context)
//     {
//         context & json::mandatory_attribute("id", &id)
//                 & json::optional_attribute("icon", &icon)
//                 & json::enumeration_optional("kind", &kind, Kind::All);
//         return !context.failed;
//     }

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "f2/json/ErrorContext.h"
#include "f2/json/JsonConversions.h"
#include "f2/json/MVEnum.h"

namespace F2::json {

// ---- Policies: what reading does with an absent or null member ---------------------------

struct mandatory_attribute_policy_t {
    template <typename T>
    bool onMissing(const char* name, T&, ErrorContext& context) const
    {
        context.setError(std::string("Missing mandatory attribute: ") + name);
        return false;
    }

    template <typename T>
    bool onNull(const char* name, T&, ErrorContext& context) const
    {
        context.setError(std::string("Attribute is not nullable: ") + name);
        return false;
    }
};

template <typename T>
struct optional_attribute_policy_t {
    T defaultValue;

    bool onMissing(const char*, T& field, ErrorContext&) const
    {
        field = defaultValue;
        return true;
    }

    bool onNull(const char*, T& field, ErrorContext&) const
    {
        // Null is a value of its own for an optional field; the default is for absence.
        if constexpr (isOptional)
            field.reset();
        else
            field = defaultValue;
        return true;
    }

private:
    template <typename U>
    struct IsOptional : std::false_type {};
    template <typename U>
    struct IsOptional<std::optional<U>> : std::true_type {};
    static constexpr bool isOptional = IsOptional<T>::value;
};

struct optional_attribute_no_default_policy_t {
    template <typename T>
    bool onMissing(const char*, T&, ErrorContext&) const { return true; }
    template <typename T>
    bool onNull(const char*, T&, ErrorContext&) const { return true; }
};

// ---- Readers, writers and the validator --------------------------------------------------

struct default_value_reader_t {
    template <typename T>
    bool operator()(const JsonValue& value, T& field, ErrorContext* context) const
    {
        return read_json_value(value, field, context);
    }
};

struct default_value_writer_t {
    template <typename Writer, typename T>
    bool operator()(Writer& writer, const T& field, ErrorContext* context) const
    {
        return write_json_value(writer, field, context);
    }
};

struct empty_validator_t {
    template <typename T>
    bool operator()(const T&) const { return true; }
};

template <typename E>
using EnumNameTable = std::vector<std::pair<E, const char*>>;

namespace details {

template <typename E>
EnumNameTable<E> nameTable()
{
    const auto& mapper = F2::MVEnum<E>::mapper();
    return EnumNameTable<E>(mapper.begin(), mapper.end());
}

template <typename E>
const E* findValue(const EnumNameTable<E>& table, const std::string& name)
{
    for (const auto& entry : table) {
        if (entry.second && name.size() == std::strlen(entry.second) && std::memcmp(name.data(), entry.second, name.size()) == 0)
            return &entry.first;
    }
    return nullptr;
}

template <typename E>
const char* findName(const EnumNameTable<E>& table, E value)
{
    for (const auto& entry : table) {
        if (entry.first == value)
            return entry.second;
    }
    return nullptr;
}

} // namespace details

template <typename E>
struct enum_as_string_reader_t {
    EnumNameTable<E> table = details::nameTable<E>();
    E fallback{};
    bool useFallback = false;

    bool operator()(const JsonValue& value, E& field, ErrorContext*) const
    {
        if (!value.isString())
            return false;
        if (const E* found = details::findValue(table, value.getStringReference())) {
            field = *found;
            return true;
        }
        if (!useFallback)
            return false;
        field = fallback;
        return true;
    }
};

template <typename E>
struct enum_as_string_writer_t {
    EnumNameTable<E> table = details::nameTable<E>();

    template <typename Writer>
    bool operator()(Writer& writer, const E& field, ErrorContext*) const
    {
        const char* name = details::findName(table, field);
        if (!name)
            return false;
        return writer.writeString(name, std::strlen(name));
    }
};

template <typename E, typename V>
struct enum_as_map_reader_t {
    enum_as_string_reader_t<E> keys;

    bool operator()(const JsonValue& value, std::map<E, V>& field, ErrorContext* context) const
    {
        // Anything but an object leaves the map as it is.
        if (!value.isObject())
            return true;
        field.clear();
        for (const JsonValue::Member& member : value.getObject()) {
            const E* key = details::findValue(keys.table, member.first);
            if (!key)
                return false;
            V item{};
            if (!read_json_value(member.second, item, context))
                return false;
            field.insert_or_assign(*key, std::move(item));
        }
        return true;
    }
};

template <typename E, typename V>
struct enum_as_map_writer_t {
    EnumNameTable<E> table = details::nameTable<E>();

    template <typename Writer>
    bool operator()(Writer& writer, const std::map<E, V>& field, ErrorContext* context) const
    {
        writer.startObject();
        bool ok = true;
        for (const auto& [key, item] : field) {
            const char* name = details::findName(table, key);
            if (!name || !writer.writeKey(name, std::strlen(name)) || !write_json_value(writer, item, context)) {
                ok = false;
                break;
            }
        }
        return writer.endObject() && ok;
    }
};

template <typename E>
struct enum_as_vector_reader_t {
    EnumNameTable<E> table = details::nameTable<E>();

    bool operator()(const JsonValue& value, std::set<E>& field, ErrorContext*) const
    {
        if (!value.isArray())
            return false;
        std::set<E> items;
        for (const JsonValue& element : value.getArray()) {
            const E* found = element.isString() ? details::findValue(table, element.getStringReference()) : nullptr;
            if (!found)
                return false;
            items.insert(*found);
        }
        field = std::move(items);
        return true;
    }
};

template <typename E>
struct enum_as_vector_writer_t {
    EnumNameTable<E> table = details::nameTable<E>();

    template <typename Writer>
    bool operator()(Writer& writer, const std::set<E>& field, ErrorContext*) const
    {
        writer.startArray();
        bool ok = true;
        for (E item : field) {
            const char* name = details::findName(table, item);
            if (!name || !writer.writeString(name, std::strlen(name))) {
                ok = false;
                break;
            }
        }
        return writer.endArray() && ok;
    }
};

// ---- The binder --------------------------------------------------------------------------

template <typename T, typename Policy, typename Reader = default_value_reader_t, typename Writer = default_value_writer_t,
          typename Validator = empty_validator_t>
struct attribute_binder_t {
    const char* name;
    T* field;
    Policy policy;
    Reader reader;
    Writer writer;
    Validator validator;

    bool read(ErrorContext& context, const JsonValue& object) const
    {
        if (!object.isObject()) {
            context.setError("Object is expected");
            return false;
        }
        const JsonValue* member = object.findMember(name);
        if (!member)
            return policy.onMissing(name, *field, context);
        if (member->isNull())
            return policy.onNull(name, *field, context);
        if (!reader(*member, *field, &context) || !validator(*field)) {
            context.setError(std::string("Attribute has incompatible type: ") + name);
            return false;
        }
        return true;
    }

    template <typename JsonWriter>
    bool write(ErrorContext& context, JsonWriter& target) const
    {
        if (!target.writeKey(name, std::strlen(name))) {
            context.setError(std::string("Failed to write attribute name: ") + name);
            return false;
        }
        if (!writer(target, *field, &context)) {
            context.setError(std::string("Failed to write attribute: ") + name);
            return false;
        }
        return true;
    }
};

// ---- Factories ---------------------------------------------------------------------------

template <typename T>
attribute_binder_t<T, mandatory_attribute_policy_t> mandatory_attribute(const char* name, T* field)
{
    return {name, field, {}, {}, {}, {}};
}

template <typename T>
attribute_binder_t<T, optional_attribute_no_default_policy_t> optional_attribute(const char* name, T* field)
{
    return {name, field, {}, {}, {}, {}};
}

template <typename T, typename D>
attribute_binder_t<T, optional_attribute_policy_t<T>> optional_attribute(const char* name, T* field, D&& defaultValue)
{
    return {name, field, {T(std::forward<D>(defaultValue))}, {}, {}, {}};
}

// Any policy with a record's own reader and writer.
template <typename T, typename Policy, typename Reader, typename Writer>
attribute_binder_t<T, Policy, Reader, Writer> make_attribute(const char* name, T* field, Policy policy, Reader reader, Writer writer)
{
    return {name, field, std::move(policy), std::move(reader), std::move(writer), {}};
}

template <typename E>
attribute_binder_t<E, mandatory_attribute_policy_t, enum_as_string_reader_t<E>, enum_as_string_writer_t<E>> enumeration(const char* name, E* field)
{
    return {name, field, {}, {}, {}, {}};
}

// A name missing from the table reads as the default too.
template <typename E>
attribute_binder_t<E, optional_attribute_policy_t<E>, enum_as_string_reader_t<E>, enum_as_string_writer_t<E>>
enumeration_optional(const char* name, E* field, E defaultValue)
{
    enum_as_string_reader_t<E> reader;
    reader.fallback = defaultValue;
    reader.useFallback = true;
    return {name, field, {defaultValue}, std::move(reader), {}, {}};
}

template <typename E, typename V, typename Policy = mandatory_attribute_policy_t>
attribute_binder_t<std::map<E, V>, Policy, enum_as_map_reader_t<E, V>, enum_as_map_writer_t<E, V>>
enumeration_map(const char* name, std::map<E, V>* field, Policy policy = {})
{
    return {name, field, std::move(policy), {}, {}, {}};
}

template <typename E, typename Policy = mandatory_attribute_policy_t>
attribute_binder_t<std::set<E>, Policy, enum_as_vector_reader_t<E>, enum_as_vector_writer_t<E>>
enumeration_set(const char* name, std::set<E>* field, Policy policy = {})
{
    return {name, field, std::move(policy), {}, {}, {}};
}

} // namespace F2::json
