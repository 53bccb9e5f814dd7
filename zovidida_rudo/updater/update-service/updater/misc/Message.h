#pragma once

#include <map>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

// Parameter name -> value, in byte-wise order of the names.
using PropertyMap = std::map<std::string, std::string>;

// One message between the client and the update service: a type name and text
// parameters. On the socket a message travels as one frame: "{", the base64 of its
// compact JSON {"type":…,"parameters":[{name:value},…]}, a line feed and "}".
class Message {
public:
    static constexpr std::string_view TypeNodeString = "type";
    static constexpr std::string_view ParameterNodeString = "parameters";

    Message() = default;
    Message(const std::string& type, const PropertyMap& parameters);
    explicit Message(const std::string& type) : Message(type, PropertyMap{}) {}
    // Parameters from a JSON array of single-member objects.
    Message(const std::string& type, const rapidjson::Value& parameters);

    // Sets parameter name = value for every string member of every object in the array;
    // anything else in the array is skipped.
    void initFromJsonArray(const rapidjson::Value& parameters);
    void addParameter(const std::string& name, const std::string& value);

    const std::string& type() const { return m_type; }
    const PropertyMap& parameters() const { return m_parameters; }
    bool hasParameter(const std::string& name) const { return m_parameters.count(name) != 0; }
    // The value, or empty text when the message has no such parameter.
    std::string parameter(const std::string& name) const;
    // A message that failed to decode has an empty type.
    bool isEmpty() const { return m_type.empty(); }

    std::string toPlainJsonDocument() const;
    // The message in a JSON text, or the empty message when the text is not one.
    static Message fromPlainJsonDocument(const std::string& text);

    std::string pack() const;
    // From the base64 body of a frame; bytes outside the base64 alphabet are skipped.
    static Message decode(const std::string& text);
    // From a whole frame: every brace is removed, then the rest is decoded.
    static Message unpack(const std::string& text);

    // One info line: Message[type] = [ ('name', 'value') … ].
    void print() const;

    bool operator==(const Message&) const = default;

private:
    std::string m_type;
    PropertyMap m_parameters;
};
