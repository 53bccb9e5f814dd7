#include <gtest/gtest.h>

#include <stdexcept>

#include "mv/lua/LuaState.h"

namespace F2::lua {
namespace {

struct Counted {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    Counted(Counted&& other) noexcept : alive(other.alive) { ++*alive; }
    ~Counted() { --*alive; }
    int* alive;
};

class LuaStateTest : public ::testing::Test {
protected:
    void SetUp() override { state.openLibraries(State::Base | State::String | State::Table); }

    // Runs `text`; the error text when it fails, else "".
    std::string run(const std::string& text)
    {
        std::string error;
        if (!state.loadText(text, "=test", &error))
            return error;
        if (!state.protectedCall(0, 0, 0, &error)) {
            lua_pop(state.get(), 1);
            return error;
        }
        return "";
    }

    State state;
};

TEST_F(LuaStateTest, FunctionsSeeArgumentsAndRaiseTheirExceptionsAsErrors)
{
    state.setGlobalFunction("twice", [](lua_State* L) {
        lua_pushinteger(L, 2 * luaL_checkinteger(L, 1));
        return 1;
    });
    state.setGlobalFunction("fail", [](lua_State*) -> int { throw std::runtime_error("it broke"); });
    EXPECT_EQ(run("assert(twice(21) == 42)"), "");
    EXPECT_EQ(run("fail()"), "test:1: it broke");
    EXPECT_NE(run("twice('x')").find("number expected"), std::string::npos);
    EXPECT_EQ(lua_gettop(state.get()), 0);
}

TEST_F(LuaStateTest, OwnedObjectsDieWithTheirLastReferenceAndBorrowedOnesAreLeftAlone)
{
    int alive = 0;
    int borrowed = 7;
    {
        lua_State* L = state.get();
        PushOwned(L, "Counted", Counted(&alive));
        lua_setglobal(L, "owned");
        PushBorrowed(L, "Number", &borrowed, 5);
        lua_setglobal(L, "borrowed");
        AddMethod(L, "Number", "get", [](lua_State* S) {
            std::uint64_t tag = 0;
            int* value = CheckObject<int>(S, 1, "Number", &tag);
            lua_pushinteger(S, *value + static_cast<int>(tag));
            return 1;
        });
    }
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(run("assert(borrowed:get() == 12)"), "");
    // A method given the wrong object type fails with a message, not a crash.
    EXPECT_NE(run("borrowed.get(owned)").find("Number expected"), std::string::npos);
    EXPECT_EQ(run("assert(getmetatable(owned) == 'Counted')"), "");
    EXPECT_EQ(run("owned = nil; collectgarbage()"), "");
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(borrowed, 7);
}

TEST_F(LuaStateTest, ScriptsReachNoFilesAndCompileTextOnly)
{
    EXPECT_EQ(run("assert(dofile == nil and loadfile == nil and io == nil and os == nil)"), "");
    EXPECT_EQ(run("assert(load('return 1 + 1')() == 2)"), "");
    EXPECT_EQ(run("local env = { x = 3 }; assert(load('return x', 'c', 'b', env)() == 3)"), "");
    EXPECT_EQ(run("assert(not load(string.dump(function() end)))"), "");
    std::string error;
    EXPECT_FALSE(state.loadText(std::string("\x1bLua", 4), "=bytes", &error));
    EXPECT_NE(error.find("binary chunk"), std::string::npos);
}

TEST_F(LuaStateTest, OptionalFieldsAreEmptyForMissingOrMistypedValues)
{
    ASSERT_EQ(run("t = { n = 3, f = 1.5, s = 'x', b = false, 'first', 2 }"), "");
    lua_State* L = state.get();
    lua_getglobal(L, "t");
    EXPECT_EQ(GetIntegerField(L, -1, "n"), 3);
    EXPECT_EQ(GetIntegerField(L, -1, "s"), std::nullopt);
    EXPECT_EQ(GetNumberField(L, -1, "f"), 1.5);
    EXPECT_EQ(GetBoolField(L, -1, "b"), false);
    EXPECT_EQ(GetBoolField(L, -1, "n"), std::nullopt);
    EXPECT_EQ(GetStringField(L, -1, "s"), "x");
    EXPECT_EQ(GetStringField(L, -1, "missing"), std::nullopt);
    EXPECT_EQ(GetStringAt(L, -1, 1), "first");
    EXPECT_EQ(GetIntegerAt(L, -1, 2), 2);
    EXPECT_EQ(GetIntegerAt(L, -1, 3), std::nullopt);
    lua_pop(L, 1);
    lua_pushinteger(L, 4);
    EXPECT_EQ(GetIntegerField(L, -1, "n"), std::nullopt); // not a table
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace
} // namespace F2::lua
