#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "f2/core/element/StringPool.h"
#include "f2/core/element/UIElement.h"

namespace F2 {

// One record per element class: its registered name, run-time type, base record and factory.
struct TypeInfo {
    StringPool::StringRef name;
    const std::type_info* type = nullptr;
    const TypeInfo* base = nullptr;
    UIElement* (*factory)() = nullptr;

    struct TypeInfoLibrary {
        std::unordered_map<std::string, const TypeInfo*> byName;
        std::unordered_map<std::type_index, const TypeInfo*> byType;
    };

    static TypeInfoLibrary& GetLibrary();

    template <typename T>
    static TypeInfo& GetTypeInfoBase()
    {
        static TypeInfo* info = [] {
            auto* created = new TypeInfo;
            created->type = &typeid(T);
            return created;
        }();
        return *info;
    }

    // Names T's record and indexes it; earlier entries under the name or type are kept.
    template <typename T>
    static void RegisterTypeInfo(const char* name)
    {
        TypeInfo& info = GetTypeInfoBase<T>();
        info.name = StringPool::GetInstance().store(name ? std::string_view(name) : std::string_view());
        info.factory = []() -> UIElement* { return new T(); };
        auto& lib = GetLibrary();
        lib.byName.emplace(info.name.str(), &info);
        lib.byType.emplace(std::type_index(typeid(T)), &info);
    }

    template <typename T, typename Base>
    static void SetBaseClass()
    {
        GetTypeInfoBase<T>().base = &GetTypeInfoBase<Base>();
    }

    static const TypeInfo* GetTypeInfo(const std::type_index& type);
    static const TypeInfo* GetTypeInfoByName(std::string_view name);
    // A new element of the type registered under the name; null when none is.
    static UIElement* Create(std::string_view name);
};

// Registers a plain element type under a markup name (during static initialisation).
template <typename T>
struct ElementTypeRegistrator {
    explicit ElementTypeRegistrator(const std::string& name) { TypeInfo::RegisterTypeInfo<T>(name.c_str()); }
};

// Per-class attribute table, chained to the base class's table. Names are kept as hashes.
template <typename T>
class AttributeCollection {
public:
    using Setter = bool (*)(T*, std::string_view);
    using Getter = std::string (*)(const T*);
    struct Attribute {
        Setter setter = nullptr;
        Getter getter = nullptr;
    };

    static AttributeCollection& GetInstance()
    {
        static auto* table = new AttributeCollection;
        return *table;
    }

    template <typename Base>
    void setBase()
    {
        baseGetter = [](std::string_view name, const T* object) {
            return AttributeCollection<Base>::GetInstance().getAttributeValue(name, static_cast<const Base*>(object));
        };
        baseSetter = [](std::string_view name, T* object, std::string_view value) {
            return AttributeCollection<Base>::GetInstance().setAttributeValue(name, static_cast<Base*>(object), value);
        };
    }

    // The first registration of a name wins.
    void addAttribute(std::string_view name, Setter setter, Getter getter)
    {
        attributes.emplace(hash(name), Attribute{setter, getter});
    }

    bool setAttributeValue(std::string_view name, T* object, std::string_view value) const
    {
        if (auto it = attributes.find(hash(name)); it != attributes.end())
            return it->second.setter ? it->second.setter(object, value) : false;
        return baseSetter ? baseSetter(name, object, value) : false;
    }

    std::string getAttributeValue(std::string_view name, const T* object) const
    {
        if (auto it = attributes.find(hash(name)); it != attributes.end())
            return it->second.getter ? it->second.getter(object) : std::string();
        return baseGetter ? baseGetter(name, object) : std::string();
    }

private:
    static std::size_t hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

    std::string (*baseGetter)(std::string_view, const T*) = nullptr;
    bool (*baseSetter)(std::string_view, T*, std::string_view) = nullptr;
    std::unordered_map<std::size_t, Attribute> attributes;
};

// The base of the application's composite widgets.
class UIControl : public UIElement {
public:
    UIControl();
    void copyFrom(const UIControl* other);
    UIElement* clone() const override;
    bool setAttributeValue(std::string_view name, std::string_view value) override;
    std::string getAttributeValue(std::string_view name) const override;
    virtual void create() {}
    virtual void recreate();
    virtual void refresh() {}
    const std::string& getTemplateName() const { return m_templateName; }
    void setTemplateName(std::string name) { m_templateName = std::move(name); }

private:
    std::string m_templateName;
};

} // namespace F2
