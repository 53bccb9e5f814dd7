#pragma once

// A small JSON reader with a plain function interface, for the chart indicators' saved
// settings: parse into malloc'ed nodes, look members up by name, free the tree.

#include <cstdint>

enum {
    Json_False = 0,
    Json_True = 1,
    Json_NULL = 2,
    Json_Number = 3,
    Json_String = 4,
    Json_Array = 5,
    Json_Object = 6,
};

struct Json {
    Json* nextSibling;
    Json* firstChild;
    int32_t kind;
    int32_t childCount;
    char* textValue;
    int64_t intValue;
    double realValue;
    char* key;
};

// The root of the parsed text, or null (null text, no memory, invalid text). Anything after
// the first complete value is ignored. Containers nest at most 512 deep.
Json* Json_create(const char* text);
// Frees the node, everything below it and every later sibling. Null does nothing.
void Json_dispose(Json* node);
// Where the last failed parse of this thread stopped; null after a success.
const char* Json_getError();
// The first child whose key equals the name ignoring ASCII case.
Json* Json_getItem(Json* object, const char* name);
const char* Json_getString(Json* object, const char* name, const char* defaultValue);
long double Json_getLongDouble(Json* object, const char* name, long double defaultValue);
long long Json_getLongLong(Json* object, const char* name, long long defaultValue);

namespace json {

double getDouble(Json* node, const char* name, double defaultValue);
float getFloat(Json* node, const char* name, float defaultValue);
int getInt(Json* node, const char* name, int defaultValue);
// Owned by the tree.
const char* getString(Json* node, const char* name, const char* defaultValue);
// Colours are written unsigned and may exceed the signed 32-bit range; larger numbers keep
// their low 32 bits.
uint32_t getColor(Json* node, const char* name, uint32_t defaultValue);

} // namespace json
