#pragma once

#include <memory>
#include <string>
#include <vector>

#include "f2/core/Color.h"

// The values the CSS value parser produces. Arrays grow while the parser builds them; nothing
// changes a value after that.
namespace F2::core::css {

enum class CSSValueType : int {
    String = 1,
    Number = 2,
    Angle = 3,
    Distance = 4,
    Color = 5,
    Array = 6,
    Function = 7,
};

class CSSValue {
public:
    virtual ~CSSValue() = default;
    virtual CSSValueType getType() const = 0;
};

using CSSValuePtr = std::shared_ptr<CSSValue>;

// A bare word or a quoted text, without its quotes.
class CSSString : public CSSValue {
public:
    explicit CSSString(std::string value) : m_value(std::move(value)) {}
    CSSValueType getType() const override { return CSSValueType::String; }
    const std::string& getValue() const { return m_value; }

private:
    std::string m_value;
};

class CSSNumber : public CSSValue {
public:
    explicit CSSNumber(double value) : m_value(value) {}
    CSSValueType getType() const override { return CSSValueType::Number; }
    double getValue() const { return m_value; }

private:
    double m_value;
};

// Always in radians: degrees, grads and turns are converted by the parser.
class CSSAngle : public CSSValue {
public:
    explicit CSSAngle(double radians) : m_value(radians) {}
    CSSValueType getType() const override { return CSSValueType::Angle; }
    double getValue() const { return m_value; }

private:
    double m_value;
};

class CSSDistance : public CSSValue {
public:
    enum Unit : int {
        // Pixels; centimetres, millimetres, inches, points and picas are converted to them.
        Absolute = 0,
        // The number as written: 50 for 50%.
        Percentage = 1,
        // In units of the font size (em).
        FontRelative = 2,
    };

    CSSDistance(double value, Unit unit) : m_value(value), m_unit(unit) {}
    CSSValueType getType() const override { return CSSValueType::Distance; }
    double getValue() const { return m_value; }
    Unit getUnit() const { return m_unit; }

private:
    double m_value;
    Unit m_unit;
};

class CSSColor : public CSSValue {
public:
    explicit CSSColor(F2::Color value) : m_value(value) {}
    CSSValueType getType() const override { return CSSValueType::Color; }
    F2::Color getValue() const { return m_value; }

private:
    F2::Color m_value;
};

// Space-separated values, or the argument list of a function.
class CSSArray : public CSSValue {
public:
    CSSArray() = default;
    explicit CSSArray(std::vector<CSSValuePtr> values) : m_values(std::move(values)) {}
    CSSValueType getType() const override { return CSSValueType::Array; }
    const std::vector<CSSValuePtr>& getValue() const { return m_values; }
    std::vector<CSSValuePtr>::const_iterator begin() const { return m_values.begin(); }
    std::vector<CSSValuePtr>::const_iterator end() const { return m_values.end(); }
    std::size_t size() const { return m_values.size(); }
    void addElement(CSSValuePtr value) { m_values.push_back(std::move(value)); }

private:
    std::vector<CSSValuePtr> m_values;
};

class CSSFunction : public CSSValue {
public:
    CSSFunction(std::string name, std::shared_ptr<CSSArray> arguments)
        : m_name(std::move(name)), m_arguments(std::move(arguments))
    {
    }
    CSSValueType getType() const override { return CSSValueType::Function; }
    const std::string& getName() const { return m_name; }
    // The comma-separated arguments; an argument of several space-separated values is an array.
    const std::shared_ptr<CSSArray>& getArguments() const { return m_arguments; }

private:
    std::string m_name;
    std::shared_ptr<CSSArray> m_arguments;
};

} // namespace F2::core::css
