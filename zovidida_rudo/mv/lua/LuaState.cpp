#include "mv/lua/LuaState.h"

#include <exception>
#include <new>

namespace F2::lua {

namespace {

constexpr const char* kFunctionMeta = "kestrel.function";
constexpr const char* kObjectMarker = "__kestrel_object";

int CallFunction(lua_State* L)
{
    auto* function = static_cast<Function*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::string message;
    try {
        return (*function)(L);
    } catch (const std::exception& e) {
        message = e.what();
    }
    // Raised outside the handler: the exception object is gone by the time the error unwinds.
    return luaL_error(L, "%s", message.c_str());
}

int CollectFunction(lua_State* L)
{
    auto* function = static_cast<Function*>(lua_touserdata(L, 1));
    function->~Function();
    return 0;
}

int CollectObject(lua_State* L)
{
    auto* box = static_cast<ObjectBox*>(lua_touserdata(L, 1));
    if (box && box->destroy && box->object)
        box->destroy(box->object);
    if (box)
        box->object = nullptr;
    return 0;
}

std::optional<lua_Integer> ReadInteger(lua_State* L)
{
    std::optional<lua_Integer> result;
    int isNumber = 0;
    if (lua_type(L, -1) == LUA_TNUMBER) {
        const lua_Integer value = lua_tointegerx(L, -1, &isNumber);
        if (isNumber)
            result = value;
        else if (lua_Number number = lua_tonumber(L, -1); number >= -9.2e18 && number <= 9.2e18)
            result = static_cast<lua_Integer>(number);
    }
    lua_pop(L, 1);
    return result;
}

std::optional<lua_Number> ReadNumber(lua_State* L)
{
    std::optional<lua_Number> result;
    if (lua_type(L, -1) == LUA_TNUMBER)
        result = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return result;
}

std::optional<bool> ReadBool(lua_State* L)
{
    std::optional<bool> result;
    if (lua_type(L, -1) == LUA_TBOOLEAN)
        result = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return result;
}

std::optional<std::string> ReadString(lua_State* L)
{
    std::optional<std::string> result;
    if (lua_type(L, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        result = std::string(text, length);
    }
    lua_pop(L, 1);
    return result;
}

bool PushField(lua_State* L, int index, const char* key)
{
    if (lua_type(L, index) != LUA_TTABLE)
        return false;
    lua_getfield(L, index, key);
    return true;
}

bool PushAt(lua_State* L, int index, lua_Integer position)
{
    if (lua_type(L, index) != LUA_TTABLE)
        return false;
    lua_geti(L, index, position);
    return true;
}

} // namespace

void PushFunction(lua_State* L, Function function)
{
    void* memory = lua_newuserdatauv(L, sizeof(Function), 0);
    new (memory) Function(std::move(function));
    if (luaL_newmetatable(L, kFunctionMeta)) {
        lua_pushcfunction(L, &CollectFunction);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &CallFunction, 1);
}

void RaiseError(lua_State* L, const std::string& message)
{
    luaL_error(L, "%s", message.c_str());
    std::terminate(); // not reached: luaL_error throws
}

void RegisterType(lua_State* L, const char* name)
{
    if (luaL_newmetatable(L, name)) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, kObjectMarker);
        lua_pushcfunction(L, &CollectObject);
        lua_setfield(L, -2, "__gc");
        lua_newtable(L);
        lua_setfield(L, -2, "__index");
        // Scripts may not swap a type's methods through getmetatable.
        lua_pushstring(L, name);
        lua_setfield(L, -2, "__metatable");
        lua_pushstring(L, name);
        lua_setfield(L, -2, "__name");
    }
    lua_pop(L, 1);
}

void AddMethod(lua_State* L, const char* typeName, const char* method, Function function)
{
    RegisterType(L, typeName);
    luaL_getmetatable(L, typeName);
    lua_getfield(L, -1, "__index");
    PushFunction(L, std::move(function));
    lua_setfield(L, -2, method);
    lua_pop(L, 2);
}

namespace detail {

ObjectBox* PushBox(lua_State* L, const char* typeName)
{
    RegisterType(L, typeName);
    auto* box = static_cast<ObjectBox*>(lua_newuserdatauv(L, sizeof(ObjectBox), 0));
    new (box) ObjectBox();
    luaL_setmetatable(L, typeName);
    return box;
}

ObjectBox* ToBox(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    lua_getfield(L, -1, kObjectMarker);
    const bool ours = lua_toboolean(L, -1) != 0;
    lua_pop(L, 2);
    return ours ? static_cast<ObjectBox*>(lua_touserdata(L, index)) : nullptr;
}

} // namespace detail

std::optional<lua_Integer> GetIntegerField(lua_State* L, int index, const char* key)
{
    return PushField(L, index, key) ? ReadInteger(L) : std::nullopt;
}
std::optional<lua_Number> GetNumberField(lua_State* L, int index, const char* key)
{
    return PushField(L, index, key) ? ReadNumber(L) : std::nullopt;
}
std::optional<bool> GetBoolField(lua_State* L, int index, const char* key)
{
    return PushField(L, index, key) ? ReadBool(L) : std::nullopt;
}
std::optional<std::string> GetStringField(lua_State* L, int index, const char* key)
{
    return PushField(L, index, key) ? ReadString(L) : std::nullopt;
}
std::optional<lua_Integer> GetIntegerAt(lua_State* L, int index, lua_Integer position)
{
    return PushAt(L, index, position) ? ReadInteger(L) : std::nullopt;
}
std::optional<lua_Number> GetNumberAt(lua_State* L, int index, lua_Integer position)
{
    return PushAt(L, index, position) ? ReadNumber(L) : std::nullopt;
}
std::optional<bool> GetBoolAt(lua_State* L, int index, lua_Integer position)
{
    return PushAt(L, index, position) ? ReadBool(L) : std::nullopt;
}
std::optional<std::string> GetStringAt(lua_State* L, int index, lua_Integer position)
{
    return PushAt(L, index, position) ? ReadString(L) : std::nullopt;
}

std::string ToDisplayString(lua_State* L, int index)
{
    index = lua_absindex(L, index);
    // A "__tostring" of a script may itself fail; the plain type name stands in then.
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        std::size_t length = 0;
        lua_pushvalue(L, index);
        const char* text = lua_tolstring(L, -1, &length);
        std::string result(text, length);
        lua_pop(L, 1);
        return result;
    }
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    default:
        return luaL_typename(L, index);
    }
}

State::State() : m_state(luaL_newstate())
{
    if (!m_state)
        throw std::bad_alloc();
}

State::~State()
{
    lua_close(m_state);
}

void State::openLibraries(unsigned libraries)
{
    struct Entry {
        unsigned flag;
        const char* name;
        lua_CFunction open;
    };
    const Entry entries[] = {
        {Base, LUA_GNAME, luaopen_base},
        {Debug, LUA_DBLIBNAME, luaopen_debug},
        {Table, LUA_TABLIBNAME, luaopen_table},
        {String, LUA_STRLIBNAME, luaopen_string},
        {Math, LUA_MATHLIBNAME, luaopen_math},
    };
    for (const Entry& entry : entries) {
        if (libraries & entry.flag) {
            luaL_requiref(m_state, entry.name, entry.open, 1);
            lua_pop(m_state, 1);
        }
    }
    if (libraries & Base) {
        setGlobalNil("dofile");
        setGlobalNil("loadfile");
        // "load" keeps its arguments but compiles text only: a precompiled chunk is not checked
        // by the interpreter and could corrupt it.
        static constexpr std::string_view wrapper =
            "local raw_load = ...\n"
            "return function(chunk, name, mode, ...) return raw_load(chunk, name, 't', ...) end\n";
        if (luaL_loadbufferx(m_state, wrapper.data(), wrapper.size(), "=load", "t") == LUA_OK) {
            lua_getglobal(m_state, "load");
            if (lua_pcall(m_state, 1, 1, 0) == LUA_OK) {
                lua_setglobal(m_state, "load");
                return;
            }
        }
        // Without the wrapper there is no "load" at all.
        lua_pop(m_state, 1);
        setGlobalNil("load");
    }
}

bool State::loadText(std::string_view text, const std::string& chunkName, std::string* error)
{
    const int status = luaL_loadbufferx(m_state, text.data(), text.size(), chunkName.c_str(), "t");
    if (status == LUA_OK)
        return true;
    if (error)
        *error = ToDisplayString(m_state, -1);
    lua_pop(m_state, 1);
    return false;
}

bool State::protectedCall(int arguments, int results, int handler, std::string* error)
{
    const int status = lua_pcall(m_state, arguments, results, handler);
    if (status == LUA_OK)
        return true;
    if (error)
        *error = ToDisplayString(m_state, -1);
    return false;
}

void State::setGlobalFunction(const char* name, Function function)
{
    PushFunction(m_state, std::move(function));
    lua_setglobal(m_state, name);
}

void State::setGlobalNil(const char* name)
{
    lua_pushnil(m_state);
    lua_setglobal(m_state, name);
}

} // namespace F2::lua
