#include "f2-platforms/renderer/GL/testing/RecordingGLFunctions.h"

#include <sstream>
#include <tuple>
#include <type_traits>

namespace F2::renderer::GL::testing {

namespace {

RecordingGLFunctions* g_current = nullptr;

template <typename T>
void appendArgument(std::ostringstream& out, const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        out << (value ? "p" : "null");
    else if constexpr (std::is_floating_point_v<T>)
        out << value;
    else if constexpr (std::is_same_v<T, GLboolean> || std::is_same_v<T, GLbyte>)
        out << static_cast<int>(value);
    else
        out << value;
}

template <typename... Args>
void recordCall(const char* name, const std::tuple<Args...>& arguments)
{
    std::ostringstream out;
    out << name << '(';
    std::apply(
        [&](const auto&... values) {
            std::size_t index = 0;
            ((out << (index++ ? "," : ""), appendArgument(out, values)), ...);
        },
        arguments);
    out << ')';
    g_current->record(out.str());
}

#define GL_FUNCTION(group, ret, name, params, args)                                                                   \
    ret GLAPIENTRY record_##name params                                                                                \
    {                                                                                                                  \
        recordCall(#name, std::make_tuple args);                                                                       \
        return g_current->real().name args;                                                                            \
    }
#include "f2-platforms/renderer/GL/GLFunctionList.inc"
#undef GL_FUNCTION

} // namespace

RecordingGLFunctions::RecordingGLFunctions(const GLFunctions& real) : m_real(real)
{
    g_current = this;
}

RecordingGLFunctions::~RecordingGLFunctions()
{
    if (g_current == this)
        g_current = nullptr;
}

RecordingGLFunctions* RecordingGLFunctions::current()
{
    return g_current;
}

GLFunctions RecordingGLFunctions::makeTable() const
{
    GLFunctions table;
#define GL_FUNCTION(group, ret, name, params, args)                                                                   \
    if (m_real.name)                                                                                                   \
        table.name = record_##name;
#include "f2-platforms/renderer/GL/GLFunctionList.inc"
#undef GL_FUNCTION
    return table;
}

std::size_t RecordingGLFunctions::count(const std::string& prefix) const
{
    std::size_t n = 0;
    for (const std::string& call : m_calls) {
        if (call.compare(0, prefix.size(), prefix) == 0)
            ++n;
    }
    return n;
}

std::string RecordingGLFunctions::joined() const
{
    std::string all;
    for (const std::string& call : m_calls) {
        if (!all.empty())
            all += ' ';
        all += call;
    }
    return all;
}

} // namespace F2::renderer::GL::testing
