#include "f2/core/element/TypeInfo.h"

#include <cmath>
#include <fmt/format.h>

#include "mv/utils/MVStringUtils.h"

namespace F2 {

TypeInfo::TypeInfoLibrary& TypeInfo::GetLibrary()
{
    static auto* library = new TypeInfoLibrary;
    return *library;
}

const TypeInfo* TypeInfo::GetTypeInfo(const std::type_index& type)
{
    auto& lib = GetLibrary();
    auto it = lib.byType.find(type);
    return it == lib.byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeInfo::GetTypeInfoByName(std::string_view name)
{
    auto& lib = GetLibrary();
    auto it = lib.byName.find(std::string(name));
    return it == lib.byName.end() ? nullptr : it->second;
}

UIElement* TypeInfo::Create(std::string_view name)
{
    const TypeInfo* info = GetTypeInfoByName(name);
    return info && info->factory ? info->factory() : nullptr;
}

// ---- the element's own registration ----

ElementTypeRegistrator<UIElement> panel_Registered("panel");

namespace {

std::string number(float v)
{
    return fmt::format("{}", v);
}


void register_ui_type_()
{
    auto& table = AttributeCollection<UIElement>::GetInstance();
    table.addAttribute(
        "zindex",
        [](UIElement* e, std::string_view v) {
            e->setZIndex(static_cast<std::int32_t>(MVStringUtils::toFloat(v)));
            return true;
        },
        [](const UIElement* e) { return std::to_string(e->getZIndex()); });
    table.addAttribute(
        "x", [](UIElement* e, std::string_view v) { e->setX(MVStringUtils::toFloat(v)); return true; },
        [](const UIElement* e) { return number(e->getX()); });
    table.addAttribute(
        "y", [](UIElement* e, std::string_view v) { e->setY(MVStringUtils::toFloat(v)); return true; },
        [](const UIElement* e) { return number(e->getY()); });
    table.addAttribute(
        "angle", [](UIElement* e, std::string_view v) { e->setAngle(MVStringUtils::toFloat(v)); return true; },
        [](const UIElement* e) { return number(e->getAngle()); });
    table.addAttribute(
        "contentalign",
        [](UIElement* e, std::string_view v) {
            e->setContentAlignment(uiContentAlignTypeFromString(v));
            return true;
        },
        [](const UIElement* e) { return std::string(uiContentAlignTypeToString(e->getContentAlignment())); });
}

const bool uiElementAttributesRegistered = (register_ui_type_(), true);

void register_control_type_()
{
    TypeInfo::SetBaseClass<UIControl, UIElement>();
    auto& table = AttributeCollection<UIControl>::GetInstance();
    table.setBase<UIElement>();
    table.addAttribute(
        "template",
        [](UIControl* c, std::string_view v) {
            c->setTemplateName(std::string(v));
            return true;
        },
        [](const UIControl* c) { return c->getTemplateName(); });
}

const bool uiControlAttributesRegistered = (register_control_type_(), true);

} // namespace

bool UIElement::setAttributeValue(std::string_view name, std::string_view value)
{
    return AttributeCollection<UIElement>::GetInstance().setAttributeValue(name, this, value);
}

std::string UIElement::getAttributeValue(std::string_view name) const
{
    return AttributeCollection<UIElement>::GetInstance().getAttributeValue(name, this);
}

UIControl::UIControl()
{
    m_kind = 5;
}

void UIControl::copyFrom(const UIControl* other)
{
    UIElement::copyFrom(other);
    m_templateName = other->m_templateName;
}

UIElement* UIControl::clone() const
{
    auto* copy = new UIControl;
    copy->copyFrom(this);
    return copy;
}

bool UIControl::setAttributeValue(std::string_view name, std::string_view value)
{
    return AttributeCollection<UIControl>::GetInstance().setAttributeValue(name, this, value);
}

std::string UIControl::getAttributeValue(std::string_view name) const
{
    return AttributeCollection<UIControl>::GetInstance().getAttributeValue(name, this);
}

void UIControl::recreate()
{
    eraseChildren();
    create();
}

} // namespace F2
