#include "mv/utils/MVJSON.h"

namespace JSON {

MVJSONValue::MVJSONValue(const std::string& valueName, MVJSON_TYPE valueType)
{
    init(valueType);
    name = valueName;
}

MVJSONValue::MVJSONValue(const std::string& valueName, bool value)
{
    init(MVJSON_BOOL);
    name = valueName;
    boolValue = value;
    text = value ? "true" : "false";
}

MVJSONValue::MVJSONValue(const std::string& valueName, const std::string& value)
{
    init(MVJSON_STRING);
    name = valueName;
    text = value;
}

MVJSONValue::MVJSONValue(const std::string& valueName, const char* value)
    : MVJSONValue(valueName, std::string(value ? value : ""))
{
}

MVJSONValue::MVJSONValue(const std::string& valueName, std::unique_ptr<MVJSONNode> valueNode)
{
    init(MVJSON_OBJECT);
    name = valueName;
    node = std::move(valueNode);
}

MVJSONValue::MVJSONValue(const std::string& valueName, const std::string& valueText, int64_t value)
{
    init(MVJSON_INT);
    name = valueName;
    text = valueText;
    intValue = value;
    doubleValue = static_cast<double>(value);
}

MVJSONValue::MVJSONValue(const std::string& valueName, const std::string& valueText, double value)
{
    init(MVJSON_DOUBLE);
    name = valueName;
    text = valueText;
    doubleValue = value;
}

MVJSONValue::~MVJSONValue() = default;

void MVJSONValue::init(MVJSON_TYPE valueType)
{
    type = valueType;
    node.reset();
    name.clear();
}

const MVJSONValue* MVJSONValue::field(const std::string& fieldName) const
{
    return node ? node->getField(fieldName) : nullptr;
}

double MVJSONValue::getFieldDouble(const std::string& fieldName) const
{
    return node ? node->getFieldDouble(fieldName) : 0.0;
}

int32_t MVJSONValue::getFieldInt(const std::string& fieldName) const
{
    return node ? node->getFieldInt(fieldName) : 0;
}

int64_t MVJSONValue::getFieldLongLong(const std::string& fieldName) const
{
    return node ? node->getFieldLongLong(fieldName) : 0;
}

std::string MVJSONValue::getFieldString(const std::string& fieldName) const
{
    return node ? node->getFieldString(fieldName) : std::string();
}

bool MVJSONValue::getFieldBool(const std::string& fieldName) const
{
    return node ? node->getFieldBool(fieldName) : false;
}

MVJSONNode::~MVJSONNode() = default;

bool MVJSONNode::hasField(const std::string& fieldName) const
{
    return getField(fieldName) != nullptr;
}

const MVJSONValue* MVJSONNode::getField(const std::string& fieldName) const
{
    for (const auto& value : values) {
        if (value->name == fieldName)
            return value.get();
    }
    return nullptr;
}

double MVJSONNode::getFieldDouble(const std::string& fieldName) const
{
    const MVJSONValue* value = getField(fieldName);
    if (!value)
        return 0.0;
    if (value->type == MVJSON_DOUBLE)
        return value->doubleValue;
    if (value->type == MVJSON_INT)
        return static_cast<double>(value->intValue);
    return 0.0;
}

int32_t MVJSONNode::getFieldInt(const std::string& fieldName) const
{
    const MVJSONValue* value = getField(fieldName);
    if (!value || value->type != MVJSON_INT)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value->intValue)));
}

int64_t MVJSONNode::getFieldLongLong(const std::string& fieldName) const
{
    const MVJSONValue* value = getField(fieldName);
    return value && value->type == MVJSON_INT ? value->intValue : 0;
}

std::string MVJSONNode::getFieldString(const std::string& fieldName) const
{
    const MVJSONValue* value = getField(fieldName);
    if (value && (value->type == MVJSON_STRING || value->type == MVJSON_INT || value->type == MVJSON_DOUBLE))
        return value->text;
    return {};
}

bool MVJSONNode::getFieldBool(const std::string& fieldName) const
{
    const MVJSONValue* value = getField(fieldName);
    if (!value)
        return false;
    if (value->type == MVJSON_BOOL)
        return value->boolValue;
    return value->type == MVJSON_INT && value->intValue != 0;
}

} // namespace JSON
