#pragma once

// The older JSON tree of the base layer: named values read from a text either strictly
// or, when the text is not quite JSON, by a lenient splitter.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace JSON {

enum MVJSON_TYPE {
    MVJSON_NULL = 0,
    MVJSON_OBJECT = 1,
    MVJSON_ARRAY = 2,
    MVJSON_STRING = 3,
    MVJSON_INT = 4,
    MVJSON_DOUBLE = 5,
    MVJSON_BOOL = 6,
};

class MVJSONNode;

class MVJSONValue {
public:
    MVJSONValue(const std::string& valueName, MVJSON_TYPE valueType);
    MVJSONValue(const std::string& valueName, bool value);
    MVJSONValue(const std::string& valueName, const std::string& value);
    // Without this a literal would pick the bool constructor.
    MVJSONValue(const std::string& valueName, const char* value);
    MVJSONValue(const std::string& valueName, std::unique_ptr<MVJSONNode> valueNode);
    MVJSONValue(const std::string& valueName, const std::string& valueText, int64_t value);
    MVJSONValue(const std::string& valueName, const std::string& valueText, double value);
    MVJSONValue(const MVJSONValue&) = delete;
    MVJSONValue& operator=(const MVJSONValue&) = delete;
    virtual ~MVJSONValue();

    void init(MVJSON_TYPE valueType);

    // Lookups on the value's own node; a value without a node finds nothing.
    const MVJSONValue* field(const std::string& fieldName) const;
    double getFieldDouble(const std::string& fieldName) const;
    int32_t getFieldInt(const std::string& fieldName) const;
    int64_t getFieldLongLong(const std::string& fieldName) const;
    std::string getFieldString(const std::string& fieldName) const;
    bool getFieldBool(const std::string& fieldName) const;

    // The text a decimal should be built from: a number as the document spelled it (the
    // strict reading normalises `text`), otherwise `text`.
    const std::string& decimalText() const { return numberSource.empty() ? text : numberSource; }

    std::string name;
    MVJSON_TYPE type = MVJSON_NULL;
    std::string text;
    bool boolValue = false;
    int64_t intValue = 0;
    double doubleValue = 0.0;
    std::unique_ptr<MVJSONNode> node;
    std::vector<std::unique_ptr<MVJSONValue>> elements;
    // For numbers of the strict reading: the digits exactly as written.
    std::string numberSource;
};

class MVJSONNode {
public:
    MVJSONNode() = default;
    MVJSONNode(const MVJSONNode&) = delete;
    MVJSONNode& operator=(const MVJSONNode&) = delete;
    virtual ~MVJSONNode();

    bool hasField(const std::string& fieldName) const;
    // The first value of that name, or null.
    const MVJSONValue* getField(const std::string& fieldName) const;
    double getFieldDouble(const std::string& fieldName) const;
    // The low 32 bits of an integer; 0 for anything else, a floating-point value included.
    int32_t getFieldInt(const std::string& fieldName) const;
    int64_t getFieldLongLong(const std::string& fieldName) const;
    // Text of a string or a number; empty for anything else.
    std::string getFieldString(const std::string& fieldName) const;
    bool getFieldBool(const std::string& fieldName) const;

    std::vector<std::unique_ptr<MVJSONValue>> values;
};

class MVJSONReader {
public:
    // Containers nested deeper than this make the whole text unreadable: a hostile payload
    // must not exhaust the stack or spend quadratic time in the lenient reading.
    static constexpr int kMaxDepth = 256;

    explicit MVJSONReader(const std::string& text);
    MVJSONReader(const MVJSONReader&) = delete;
    MVJSONReader& operator=(const MVJSONReader&) = delete;
    virtual ~MVJSONReader();

    // Null when neither reading accepted the text.
    std::unique_ptr<MVJSONNode> root;
};

} // namespace JSON
