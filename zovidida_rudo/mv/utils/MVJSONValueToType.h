#pragma once

// Typed conversions of a legacy JSON value, instantiated where they are used.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mv/utils/MVJSON.h"
#include "tallycalc/src/utils/BigDecimal.h"

namespace JSON {

// A record type R is converted through `static std::shared_ptr<R> R::fromJSON(const MVJSONNode&)`.
template <typename T>
struct MVJSONValueToType;

template <>
struct MVJSONValueToType<std::vector<int>> {
    static std::vector<int> get(const MVJSONValue* value)
    {
        std::vector<int> out;
        if (!value)
            return out;
        out.reserve(value->elements.size());
        for (const auto& element : value->elements) {
            const int64_t number = element->type == MVJSON_INT ? element->intValue : 0;
            out.push_back(static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(number))));
        }
        return out;
    }
};

template <>
struct MVJSONValueToType<std::vector<std::string>> {
    static std::vector<std::string> get(const MVJSONValue* value)
    {
        std::vector<std::string> out;
        if (!value)
            return out;
        out.reserve(value->elements.size());
        for (const auto& element : value->elements)
            out.push_back(element->text);
        return out;
    }
};

template <>
struct MVJSONValueToType<std::map<std::string, std::vector<std::string>>> {
    static std::map<std::string, std::vector<std::string>> get(const MVJSONValue* value)
    {
        std::map<std::string, std::vector<std::string>> out;
        if (!value || !value->node)
            return out;
        for (const auto& member : value->node->values)
            out.emplace(member->name, MVJSONValueToType<std::vector<std::string>>::get(member.get()));
        return out;
    }
};

template <>
struct MVJSONValueToType<std::map<std::string, tallyx::BigDecimal>> {
    // Numbers are read from their digits as written, never through a double.
    static std::map<std::string, tallyx::BigDecimal> get(const MVJSONValue* value)
    {
        std::map<std::string, tallyx::BigDecimal> out;
        if (!value || !value->node)
            return out;
        for (const auto& member : value->node->values)
            out.emplace(member->name, tallyx::BigDecimal(member->decimalText().c_str()));
        return out;
    }
};

template <typename R>
struct MVJSONValueToType<std::shared_ptr<R>> {
    static std::shared_ptr<R> get(const MVJSONValue* value)
    {
        if (!value || value->type != MVJSON_OBJECT || !value->node)
            return nullptr;
        return R::fromJSON(*value->node);
    }
};

template <typename R>
struct MVJSONValueToType<std::vector<std::shared_ptr<R>>> {
    static std::vector<std::shared_ptr<R>> get(const MVJSONValue* value)
    {
        std::vector<std::shared_ptr<R>> out;
        if (!value)
            return out;
        out.reserve(value->elements.size());
        for (const auto& element : value->elements)
            out.push_back(MVJSONValueToType<std::shared_ptr<R>>::get(element.get()));
        return out;
    }
};

} // namespace JSON
