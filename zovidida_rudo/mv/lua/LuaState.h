#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

// The C++ build of the interpreter: its functions carry C++ linkage and its errors are C++
// exceptions, so a script error unwinds the destructors of the C++ frames it crosses.
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

// A thin binding over the Lua C API: an owned interpreter state, C++ functions and objects
// made visible to scripts, and table reading with optional values.
namespace F2::lua {

// A C++ function callable from scripts. It reads its arguments from the stack and returns the
// number of results it pushed. Throwing std::exception raises a script error with its text.
using Function = std::function<int(lua_State*)>;

// Pushes `function` as a script function; the closure owns it.
void PushFunction(lua_State* L, Function function);

// Raises a script error with `message` (does not return).
[[noreturn]] void RaiseError(lua_State* L, const std::string& message);

// Script objects that stand for C++ objects. A type is a named metatable whose "__index" holds
// the methods; an object is a userdata holding either a borrowed pointer or an owned value.
struct ObjectBox {
    void* object = nullptr;
    const std::type_info* type = nullptr;
    void (*destroy)(void*) = nullptr; // null for borrowed objects
    std::uint64_t tag = 0;            // owner-defined; lets owners retire borrowed pointers
};

// Creates (or finds) the metatable of the type `name` registered for T.
void RegisterType(lua_State* L, const char* name);
// Adds a method to the type `name`: called with the object as first argument.
void AddMethod(lua_State* L, const char* typeName, const char* method, Function function);

// Pushes a borrowed pointer as an object of type `typeName`; null pushes nil.
template <typename T>
void PushBorrowed(lua_State* L, const char* typeName, T* object, std::uint64_t tag = 0);
// Pushes an object that owns a moved-in copy of `value`.
template <typename T>
void PushOwned(lua_State* L, const char* typeName, T value);
// The object at `index` when it is a T; null otherwise (no error).
template <typename T>
T* ToObject(lua_State* L, int index, std::uint64_t* tag = nullptr);
// As ToObject, raising an error naming `typeName` when it is not one.
template <typename T>
T* CheckObject(lua_State* L, int index, const char* typeName, std::uint64_t* tag = nullptr);

// Optional reads of a table's field (the table at `index`): nothing when the field is absent or
// of another type.
std::optional<lua_Integer> GetIntegerField(lua_State* L, int index, const char* key);
std::optional<lua_Number> GetNumberField(lua_State* L, int index, const char* key);
std::optional<bool> GetBoolField(lua_State* L, int index, const char* key);
std::optional<std::string> GetStringField(lua_State* L, int index, const char* key);
// As above for the array entry `position` (from 1).
std::optional<lua_Integer> GetIntegerAt(lua_State* L, int index, lua_Integer position);
std::optional<lua_Number> GetNumberAt(lua_State* L, int index, lua_Integer position);
std::optional<bool> GetBoolAt(lua_State* L, int index, lua_Integer position);
std::optional<std::string> GetStringAt(lua_State* L, int index, lua_Integer position);

// The string form of the value at `index` as the base library's tostring gives it.
std::string ToDisplayString(lua_State* L, int index);

// Keeps the stack height of a scope.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) : m_state(L), m_top(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(m_state, m_top); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    lua_State* m_state;
    int m_top;
};

// An interpreter state, closed with the object.
class State {
public:
    enum Library : unsigned {
        Base = 1u << 0,
        Debug = 1u << 1,
        Table = 1u << 2,
        String = 1u << 3,
        Math = 1u << 4,
    };

    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    lua_State* get() const { return m_state; }

    // Opens the named standard libraries, nothing else. The base library's file-running
    // functions ("dofile", "loadfile") are removed: scripts reach no file system.
    void openLibraries(unsigned libraries);

    // Compiles `text` as a text chunk (precompiled chunks are refused) and pushes it as a
    // function; on failure pushes nothing and gives the message.
    bool loadText(std::string_view text, const std::string& chunkName, std::string* error);

    // Calls the function below its `arguments` on the stack in protected mode with the message
    // handler at stack index `handler` (0 for none). On success the results stay on the stack;
    // on failure the error value stays there, and `error` gets its text.
    bool protectedCall(int arguments, int results, int handler, std::string* error);

    void setGlobalFunction(const char* name, Function function);
    void setGlobalNil(const char* name);

private:
    lua_State* m_state;
};

// ---- templates --------------------------------------------------------------------------

namespace detail {
template <typename T>
void DeleteObject(void* object)
{
    delete static_cast<T*>(object);
}
// Pushes a new object of the type `typeName` and returns its box to fill.
ObjectBox* PushBox(lua_State* L, const char* typeName);
ObjectBox* ToBox(lua_State* L, int index);
} // namespace detail

template <typename T>
void PushBorrowed(lua_State* L, const char* typeName, T* object, std::uint64_t tag)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    *detail::PushBox(L, typeName) = ObjectBox{object, &typeid(T), nullptr, tag};
}

template <typename T>
void PushOwned(lua_State* L, const char* typeName, T value)
{
    // The box exists before it takes the value, so a failed allocation leaks nothing.
    auto owned = std::make_unique<T>(std::move(value));
    ObjectBox* box = detail::PushBox(L, typeName);
    *box = ObjectBox{owned.release(), &typeid(T), &detail::DeleteObject<T>, 0};
}

template <typename T>
T* ToObject(lua_State* L, int index, std::uint64_t* tag)
{
    ObjectBox* box = detail::ToBox(L, index);
    if (!box || !box->object || *box->type != typeid(T))
        return nullptr;
    if (tag)
        *tag = box->tag;
    return static_cast<T*>(box->object);
}

template <typename T>
T* CheckObject(lua_State* L, int index, const char* typeName, std::uint64_t* tag)
{
    T* object = ToObject<T>(L, index, tag);
    if (!object)
        RaiseError(L, std::string("bad argument #") + std::to_string(index) + " (" + typeName + " expected, got " +
                          luaL_typename(L, index) + ")");
    return object;
}

} // namespace F2::lua
